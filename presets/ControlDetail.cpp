/*
 * Passes "Control name" to the generic editor, which does all the rest for ControlRecord and its
 * colour field.
 */
#include "presets/ControlDetail.h"

ControlDetail::ControlDetail()
    : RecordEditorFor ("Control name")
{
}
