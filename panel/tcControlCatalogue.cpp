/*
 * Holds the main group's static tables and small lookups over them. The catalogue pairs control
 * numbers with skin names. The switch and value tables bind controls to parameter ids. The words
 * table feeds screen readers and tooltips. Every table ends with a row numbered -1, which the
 * loops here and in tcControlGroup stop on. The two predicates at the end sort parameter ids into
 * sets by their numeric ranges.
 */
#include "tcControlCatalogue.h"

// bind_catalogue walks these rows in this order, which is why 1027–1029 come before 1021. The
// lookups return the first row with a number, so a repeated number would hide the later row.
const tcControlName tcMainControlCatalogue[] = {
    {1000, "MAIN_FREE_DRAW"},
    {1001, "CH_A_FREE_DRAW"},
    {1002, "CH_B_FREE_DRAW"},
    {1003, "CH_C_FREE_DRAW"},
    {1004, "CH_D_FREE_DRAW"},
    {1005, "SYS_ABOUT"},
    {1006, "SYS_MINIMIZE"},
    {1007, "SYS_EXIT"},
    {1008, "STAT_ONLINE"},
    {1009, "STAT_DEVICE"},
    {1010, "STAT_PRESET"},
    {1011, "GRAPH"},
    {1012, "METER_INP"},
    {1013, "METER_EXP"},
    {1014, "METER_DEES"},
    {1015, "METER_COMP"},
    {1016, "METER_OUT"},
    {1017, "SAVE"},
    {1018, "TAKE"},
    {1019, "PRESETS"},
    {1020, "DEVICES"},
    {1027, "QSAVEA"},
    {1028, "QSAVEB"},
    {1029, "QSAVEAB"},
    {1021, "ONLINE"},
    {1022, "VIEW_CH"},
    {1023, "VIEW_CH_A"},
    {1024, "VIEW_CH_B"},
    {1025, "VIEW_CH_C"},
    {1026, "VIEW_CH_D"},
    {1030, "DYN_GRAPH"},
    {1031, "GR_HISTORY"},
    {2000, "INP_GAIN"},
    {2001, "INP_GAIN_DSPY"},
    {2002, "INP_SYMMETRY"},
    {2003, "INP_PHASE_INV"},
    {2004, "INP_PHAN_PWR"},
    {2010, "INP_PPWR_FOLLOW_PSET"},
    {2011, "INP_GAIN_FOLLOW_PSET"},
    {2020, "OUT_GAIN_FOLLOW_PSET"},
    {3001, "FILTER_HPF"},
    {3002, "FILTER_LPF"},
    {3003, "FILTER_HPF_DSPY"},
    {3004, "FILTER_LPF_DSPY"},
    {3005, "FIL_HPF_IN"},
    {3006, "FIL_LPF_IN"},
    {4000, "OUT_GAIN"},
    {4001, "OUT_GAIN_DSPY"},
    {4002, "OUT_LIMITER"},
    {5000, "EXP_IN"},
    {5001, "EXP_DEPTH"},
    {5002, "EXP_THRESH"},
    {5003, "EXP_CLOSE"},
    {5004, "EXP_DEPTH_DSPY"},
    {5005, "EXP_THRESH_DSPY"},
    {5006, "EXP_CLOSE_DSPY"},
    {6000, "DEES_IN"},
    {6001, "DEES_FREQ"},
    {6002, "DEES_THR"},
    {6003, "DEES_RLS"},
    {6004, "DEES_FREQ_DSPY"},
    {6005, "DEES_THR_DSPY"},
    {6006, "DEES_RLS_DSPY"},
    {7000, "COMP_IN"},
    {7001, "COMP_LOOKAHEAD"},
    {7002, "COMP_LOWLAT"},
    {7003, "COMP_THR"},
    {7004, "COMP_RAT"},
    {7005, "COMP_ATT"},
    {7006, "COMP_RLS"},
    {7007, "COMP_THR_DSPY"},
    {7008, "COMP_RAT_DSPY"},
    {7009, "COMP_ATT_DSPY"},
    {7010, "COMP_RLS_DSPY"},
    {8000, "EQ_IN"},
    {8001, "EQ_POST"},
    {8002, "PEQ1_F_KNOB"},
    {8003, "PEQ1_Q_KNOB"},
    {8004, "PEQ1_L_KNOB"},
    {8005, "PEQ1_F_DSPY"},
    {8006, "PEQ1_Q_DSPY"},
    {8007, "PEQ1_L_DSPY"},
    {8008, "PEQ2_F_KNOB"},
    {8009, "PEQ2_Q_KNOB"},
    {8010, "PEQ2_L_KNOB"},
    {8011, "PEQ2_F_DSPY"},
    {8012, "PEQ2_Q_DSPY"},
    {8013, "PEQ2_L_DSPY"},
    {8014, "SEQ1_F_KNOB"},
    {8015, "SEQ1_L_KNOB"},
    {8016, "SEQ1_F_DSPY"},
    {8017, "SEQ1_L_DSPY"},
    {8018, "SEQ2_F_KNOB"},
    {8019, "SEQ2_L_KNOB"},
    {8020, "SEQ2_F_DSPY"},
    {8021, "SEQ2_L_DSPY"},
    {-1, nullptr},
};

// Every row here sets a setting id and leaves the global at 0. So refresh_switch_binding and
// switch_changed read and write the viewed channel's settings for all twelve.
const tcSwitchBinding tcMainSwitchBindings[] = {
    {2002, 0x0101, 0}, {2003, 0x0102, 0}, {4002, 0x0181, 0}, {3005, 0x0203, 0},
    {3006, 0x0204, 0}, {5000, 0x1400, 0}, {6000, 0x1500, 0}, {7000, 0x1600, 0},
    {7001, 0x1601, 0}, {7002, 0x1602, 0}, {8000, 0x1280, 0}, {8001, 0x1281, 0},
    {-1, 0, 0},
};

// The first row has no display and a null unit, so only its knob is bound. Every other row has a
// non-null unit, so install_value_bindings makes its display editable. Rows with perUnit 1000 turn
// a typed 2.5 into 2500 before the container converts it to a position.
const tcValueBinding tcMainValueBindings[] = {
    {2000, 0, 0x0100, nullptr},
    {4000, 4001, 0x0180, "dB"},
    {3001, 3003, 0x0201, "Hz"},
    {3002, 3004, 0x0202, "kHz", 1000.0},
    {5001, 5004, 0x1401, "dB"},
    {5002, 5005, 0x1402, "FS"},
    {5003, 5006, 0x1403, "mS"},
    {6001, 6004, 0x1501, "kHz", 1000.0},
    {6002, 6005, 0x1502, "FS"},
    {6003, 6006, 0x1503, "mS"},
    {7003, 7007, 0x1603, "dB"},
    {7004, 7008, 0x1604, "  "},
    {7005, 7009, 0x1605, "mS"},
    {7006, 7010, 0x1606, "mS"},
    {8002, 8005, 0x1282, "Hz"},
    {8003, 8006, 0x1284, ""},
    {8004, 8007, 0x1286, "dB"},
    {8008, 8011, 0x1283, "Hz"},
    {8009, 8012, 0x1285, ""},
    {8010, 8013, 0x1287, "dB"},
    {8014, 8016, 0x1288, "Hz"},
    {8015, 8017, 0x128A, "dB"},
    {8018, 8020, 0x1289, "Hz"},
    {8019, 8021, 0x128B, "dB"},
    {-1, 0, 0, nullptr},
};

// The numbers 1000–1004, 1022 and the value displays have no rows here. For those,
// tcMainControlWordsOf returns null.
const tcControlWords tcMainControlWords[] = {
    {1005, "About", "Shows the program's version and its folders"},
    {1006, "Minimize", "Puts the window away"},
    {1007, "Exit", "Closes the program"},
    {1008, "Connection", "The state of the link to the processor"},
    {1009, "Processor", "The processor this panel controls; Enter chooses another"},
    {1010, "Preset", "The preset the viewed channel holds; shown in red when changed since"},
    {1011, "Frequency response", "The equaliser and filters of the viewed channel"},
    {1012, "Input level", "Level at the input of the viewed channel"},
    {1013, "Expander gain reduction", "Gain reduction of the expander"},
    {1014, "De-esser gain reduction", "Gain reduction of the de-esser"},
    {1015, "Compressor gain reduction", "Gain reduction of the compressor"},
    {1016, "Output level", "Level at the output of the viewed channel"},
    {1017, "Save preset", "Saves the viewed channel into a preset slot of the processor"},
    {1018, "Take preset", "Takes a preset of the processor into the viewed channel"},
    {1019, "Preset library", "Opens the preset library (Ctrl+L)"},
    {1020, "Devices", "Chooses and edits the known processors"},
    {1021, "On line", "Connects to the processor, or goes off line"},
    {1023, "Channel 1", "Views channel 1 (Alt+1)"},
    {1024, "Channel 2", "Views channel 2 (Alt+2)"},
    {1025, "Channel 3", "Views channel 3 (Alt+3)"},
    {1026, "Channel 4", "Views channel 4 (Alt+4)"},
    {1027, "Quick save A", "Keeps the viewed channel in the current slot and loads slot A"},
    {1028, "Quick save B", "Keeps the viewed channel in the current slot and loads slot B"},
    {1029, "Quick save to both", "Keeps the viewed channel in slots A and B"},
    {1030, "Dynamics", "The static curve of the expander and the compressor with the live level; "
                       "drag a threshold point to move it"},
    {1031, "Gain reduction history",
     "Each stage's gain reduction and the output level over the last seconds; the arrow keys "
     "or the wheel change the time shown"},
    {2000, "Input gain", ""},
    {2002, "Phase rotator", ""},
    {2003, "Phase invert", ""},
    {2004, "Phantom power", "48 V for the microphone; asks before it changes"},
    {2010, "Phantom power follows preset", "A preset taken into the channel sets phantom power"},
    {2011, "Input gain follows preset", "A preset taken into the channel sets the input gain"},
    {2020, "Output gain follows preset", "A preset taken into the channel sets the output gain"},
    {3001, "High-pass filter frequency", ""},
    {3002, "Low-pass filter frequency", ""},
    {3005, "High-pass filter in", ""},
    {3006, "Low-pass filter in", ""},
    {4000, "Output gain", ""},
    {4002, "Output limiter", "Lit while the output limiter acts"},
    {5000, "Expander in", ""},
    {5001, "Expander depth", ""},
    {5002, "Expander threshold", ""},
    {5003, "Expander close time", ""},
    {6000, "De-esser in", ""},
    {6001, "De-esser frequency", ""},
    {6002, "De-esser threshold", ""},
    {6003, "De-esser release", ""},
    {7000, "Compressor in", ""},
    {7001, "Look-ahead limiter", "Turning it on turns low latency off"},
    {7002, "Low latency", "Turning it on turns the look-ahead limiter off"},
    {7003, "Compressor threshold", ""},
    {7004, "Compressor ratio", ""},
    {7005, "Compressor attack", ""},
    {7006, "Compressor release", ""},
    {8000, "Equaliser in", ""},
    {8001, "Equaliser before compressor", ""},
    {8002, "Band 1 frequency", ""},
    {8003, "Band 1 bandwidth", ""},
    {8004, "Band 1 gain", ""},
    {8008, "Band 2 frequency", ""},
    {8009, "Band 2 bandwidth", ""},
    {8010, "Band 2 gain", ""},
    {8014, "Low shelf frequency", ""},
    {8015, "Low shelf gain", ""},
    {8018, "High shelf frequency", ""},
    {8019, "High shelf gain", ""},
    {-1, nullptr, nullptr},
};

const tcControlWords *tcMainControlWordsOf(int number)
{
    // This is a linear scan that returns the first match. Asking for -1 returns null, because the
    // loop stops on the end row before comparing it.
    for (const tcControlWords *row = tcMainControlWords; row->number != -1; ++row) {
        if (row->number == number) {
            return row;
        }
    }
    return nullptr;
}

const char *tcMainControlName(int number)
{
    // Works like tcMainControlWordsOf: first match wins, and -1 or an unlisted number gives null.
    for (const tcControlName *row = tcMainControlCatalogue; row->number != -1; ++row) {
        if (row->number == number) {
            return row->name;
        }
    }
    return nullptr;
}

bool tcIsEqGraphSetting(uint16_t id)
{
    // There are three ranges: 0x0201–0x0204, the single id 0x1280, and 0x1282–0x128B. 0x1281 falls
    // between them and is false.
    return (id >= 0x0201 && id <= 0x0204) || id == 0x1280 || (id >= 0x1282 && id <= 0x128B);
}

bool tcIsChannelGlobal(uint16_t id)
{
    // The low four bits must be 1–4 and the rest one of four group values, which gives 16 ids.
    // 0x8013 gives low 3 and group 0x8010, so it is true. 0x8015 (low 5) and 0x8041 (group 0x8040)
    // are false.
    const int low = id & 0x0F;
    const int group = id & 0xFFF0;
    return low >= 1 && low <= 4 &&
           (group == 0x8000 || group == 0x8010 || group == 0x8020 || group == 0x8030);
}
