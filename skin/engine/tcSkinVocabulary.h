#pragma once

#include "tcXmlData.h"

// The "skin.xml" vocabulary as a state table for tcXmlData: which elements may stand where,
// which attributes each takes (in the order they are applied) and what the start and end of each
// element does to the bench that reads it.
class tcSkinVocabulary
{
public:
    // Reader states. A level's object is a skin object for the object states, a table entry or
    // record for the definition states, and nothing for the document, the skin and containers.
    enum State : int {
        Document = 0,
        Child = 2, // configures the parent object; nothing inside it counts
        Skin = 10,
        Container,
        Definition,
        TabList,
        BarPosition,
        FirstObjectState = 20,
        ImageState = FirstObjectState,
        FrameState,
        LabelState,
        ButtonState,
        NavButtonState,
        ComboState,
        ListboxState,
        LampState,
        CheckBoxState,
        DisplayState,
        KnobState,
        SliderState,
        RadioGroupState,
        RadioItemState,
        MeterState,
        ApGraphState,
        DynGraphState,
        GrHistoryState,
        LastObjectState = GrHistoryState,
    };

    static const tcXmlData::StateEntry *table();
    static bool isObjectState(int state)
    {
        return state >= FirstObjectState && state <= LastObjectState;
    }
};
