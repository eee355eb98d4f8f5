// Compile-time checks of who may change a model: the lists are changed only
// by their writers, which keep them; the session hands out const references,
// and the views are built on const models. Each would fail the build.
#include "app/DeviceSession.h"
#include "presets/PresetView.h"
#include "snapshots/SnapshotView.h"

#include <type_traits>
#include <utility>

namespace
{
    template <typename T>
    constexpr bool isConstReference = std::is_reference_v<T> && std::is_const_v<std::remove_reference_t<T>>;

    static_assert (isConstReference<decltype (std::declval<DeviceSession&>().getControlList())>);
    static_assert (isConstReference<decltype (std::declval<DeviceSession&>().getSnapshotList())>);
    static_assert (isConstReference<decltype (std::declval<PresetEditHistory&>().getControls())>);
    static_assert (isConstReference<decltype (std::declval<SnapshotLibrarian&>().getList())>);

    // The status models are the session's parsed values; the panels get them to read.
    static_assert (isConstReference<decltype (std::declval<DeviceSession&>().getDeviceStatus())>);
    static_assert (isConstReference<decltype (std::declval<DeviceSession&>().getMemoryStatus())>);
    static_assert (isConstReference<decltype (std::declval<DeviceSession&>().getPresetSummary())>);

    // A control list's records are read as const, even through a list that may be changed.
    template <typename T, typename = void>
    struct HasPublicRecords : std::false_type {};
    template <typename T>
    struct HasPublicRecords<T, std::void_t<decltype (std::declval<T&>().records)>> : std::true_type {};
    static_assert (! HasPublicRecords<ControlList>::value);
    static_assert (isConstReference<decltype (std::declval<ControlList&>()[0])>);

    static_assert (std::is_constructible_v<PresetView, const ControlList&>);
    static_assert (std::is_constructible_v<SnapshotView, const SnapshotList&>);
}
