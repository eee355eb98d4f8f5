#pragma once

#include "protocol/ProtocolTable.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// How the virtual controller misbehaves, for tests: one value, set as a whole
// with VirtualController::setFaults and read back with getFaults. A
// default-made plan is a controller that behaves. Counts are used up as the
// controller meets what they count. Not thread-safe; the controller guards it.
struct ControllerFaultPlan
{
    // One answer gone wrong on the way, as a cut frame or a confused firmware
    // makes it: dropped, sent lateAnswerMs late (everything after it waits
    // behind it), or sent twice. The request itself is acted on as usual.
    enum class AnswerFault { drop, late, twice };
    enum class AnsweredBy { acknowledgement, document }; // an Ack or Nack, or a data request's (02 k) document
    static constexpr int lateAnswerMs = 2500;

    // The answer to the `nth` request from now (1: the next) of those answered this way.
    struct PlannedAnswerFault
    {
        AnsweredBy kind;
        int nth;
        AnswerFault fault;
    };

    enum class UploadHandling
    {
        takeObjects, // a JSON object becomes the preset and is acknowledged, anything else refused
        refuseAll,   // refused, as by a controller whose memory is full
        ignoreAll,   // neither taken nor answered; other requests still are
        stopReading  // the controller stops reading in the middle of the upload: its
                     // send does not return until this changes or the controller is
                     // unplugged; requests on an output opened later still go through
    };

    using Maker = std::array<std::uint8_t, 3>;

    // Requests are neither acted on nor answered, like a hung firmware.
    bool silent = false;

    // Every data request (02 k) is answered with a text that is not JSON.
    bool answerNonJson = false;

    // Everything sent on the control port carries this maker identifier.
    // Requests are still understood only with the real one.
    std::optional<Maker> makerOverride;

    // Answers and acknowledgements leave this much later than the request was handled.
    int answerDelayMs = 0;

    // Preset uploads are answered this much later still (a slow flash write);
    // answers to later requests follow it, as every answer leaves in the order
    // the requests came.
    int uploadAnswerDelayMs = 0;

    // The next this many snapshot changes (update, removal, move) are
    // answered with a Nack and not applied.
    int snapshotChangesToRefuse = 0;

    // Every snapshot change that touches this place (bank, slot) is refused.
    std::optional<std::pair<int, int>> refusedSnapshotPlace;

    std::vector<PlannedAnswerFault> answerFaults;

    UploadHandling uploadHandling = UploadHandling::takeObjects;

    //==============================================================================
    // The maker identifier the controller sends with.
    Maker maker() const;

    // Whether a snapshot change that touches these places is refused; a
    // refusal of the next changes is used up by it.
    bool refusesSnapshotChange (std::initializer_list<std::pair<int, int>> places);

    // What happens to the next answer of this kind; each planned fault counts it.
    std::optional<AnswerFault> takeAnswerFault (AnsweredBy kind);
};
