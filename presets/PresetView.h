#pragma once

#include "presets/Control.h"
#include "presets/ControlDetail.h"
#include "presets/ControlList.h"
#include "presets/PresetEditHistory.h"
#include "presets/PresetPageSelectionList.h"
#include "widgets/Slot.h"
#include "widgets/StripNotice.h"
#include "widgets/UndoButtons.h"

#include <array>
#include <functional>

// The "Preset" tab: the current preset one page at a time on a 6 x 6 grid of
// cells, one tile per control of the page, the page selector at the top right
// and the buttons "Save preset as...", "Send to controller" and "Load preset"
// at the bottom right; "Undo", "Redo" and a one-line notice at the bottom
// left. The top strip says whose preset is shown, the controller's or a file's
// ("Open preset file..."), with the file's "Save file" and the way back to the
// controller's preset. A click on a tile opens the control editor over the view. The view
// only shows the list and asks for changes; after each "Save" or "Remove" the
// tiles are rebuilt at once. Message thread only.
class PresetView : public juce::Component,
                   private PresetEditHistory::Listener
{
public:
    static constexpr int cellsPerPage = 36;
    static constexpr const char* historyLostNotice = "The controller's preset changed; nothing is left to undo.";

    explicit PresetView (const ControlList& model);
    ~PresetView() override;

    // Shows the list of these edits and asks them for every edit, undo and
    // redo from now on, instead of the edits it followed before; they outlive
    // the view.
    void follow (PresetEditHistory& edits);

    // Says in the top strip whose preset is shown: the file of that name, or
    // the controller's when the name is empty.
    void showSource (const juce::String& fileName);
    juce::String getSourceText() const { return sourceLabel.getText(); }
    bool isShowingFile() const noexcept { return shownFile.isNotEmpty(); }

    // Rebuilds cells and tiles for the current page, hides the editor and
    // updates the buttons. Called after a preset document was applied.
    void refresh();

    // Loads the control shown at that place into the editor and shows it in front of the tiles.
    void openEditor (int page, int slot);

    // The one-line notice in the bottom strip; empty hides it.
    void showNotice (const juce::String& text);
    juce::String getNoticeText() const { return notice.getText(); }

    // The editor's Save, with the control's place, name and colour, and Remove, with its place.
    std::function<void (int, int, const juce::String&, const juce::String&)> onSaveRequested;
    std::function<void (int, int)> onRemoveRequested;

    // Called after each page change with the new page (0-based); optional.
    std::function<void (int)> onPageChange;

    // The owner's actions for the buttons that need the controller or a file.
    std::function<void()> onSendToController;
    std::function<void()> onSavePresetAs;
    std::function<void()> onLoadPreset;
    std::function<void()> onOpenPresetFile;
    std::function<void()> onSaveFile;
    std::function<void()> onShowController;

    int getCurrentPage() const noexcept            { return currentPage; }
    ControlDetail& getControlDetail() noexcept     { return controlDetail; }
    PresetPageSelectionList& getPageList() noexcept { return pageList; }
    Slot& getSlot (int index)                      { return slots[(size_t) index]; }
    int getNumTiles() const noexcept               { return controls.size(); }
    Control* getTile (int index) const             { return controls[index]; }
    UndoButtons& getUndoButtons() noexcept         { return undoButtons; }

    bool keyPressed (const juce::KeyPress& key) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void controlsEdited() override   { showNotice ({}); refresh(); }
    void controlsReplaced() override { refresh(); }
    void historyLost() override      { showNotice (historyLostNotice); }

    void pageChanged();
    void updateButtons();

    ControlDetail controlDetail;
    const ControlList* model;
    PresetEditHistory* edits = nullptr;
    juce::String shownFile;
    juce::Label sourceLabel;
    int currentPage = 0;
    PresetPageSelectionList pageList;
    std::array<Slot, cellsPerPage> slots;
    juce::OwnedArray<Control> controls;
    juce::Grid grid;
    UndoButtons undoButtons;
    StripNotice notice;

public:
    // Presses go to onLoadPreset, onSendToController and onSavePresetAs; public
    // so tests can press them and see whether they are enabled.
    juce::TextButton loadButton;
    juce::TextButton sendButton;
    juce::TextButton saveAsButton;
    // The top strip's: onOpenPresetFile, onSaveFile and onShowController.
    juce::TextButton openFileButton;
    juce::TextButton saveFileButton;
    juce::TextButton controllerButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetView)
};
