#include "presets/ControlDetail.h"

ControlDetail::ControlDetail()
    : RecordEditor ("Control name")
{
}

void ControlDetail::loadRecord (const ControlRecord& record)
{
    original = record;
    open (record.name, record.colour);
}

ControlRecord ControlDetail::getEdited() const
{
    auto edited = original;
    edited.name = getEditedName();
    edited.colour = getEditedColour();
    return edited;
}

void ControlDetail::saveRequested()
{
    if (onSaveRequested)
        onSaveRequested (original.page, original.slotIndex, getEditedName(), getEditedColour());
}

void ControlDetail::removeRequested()
{
    if (onRemoveRequested)
        onRemoveRequested (original.page, original.slotIndex);
}
