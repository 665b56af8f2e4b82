#pragma once

#include <cstdint>

// A skin object or container name and the control number the front panel gives it.
struct tcControlName
{
    int number;
    const char *name;
};

// A check box or lamp bound to a bool parameter: exactly one of the two ids is non-zero.
struct tcSwitchBinding
{
    int number;
    uint16_t setting;
    uint16_t global;
};

// A knob or slider with its value display; the id is a setting or a global (a global when the
// globals catalogue knows it). A display number of 0 means none; a unit of none means the
// display is not made editable. perUnit is how many of the parameter's own units make one unit
// of the display: 1000 for a display in kHz of a parameter kept in Hz.
struct tcValueBinding
{
    int control;
    int display;
    uint16_t id;
    const char *unit;
    double perUnit = 1.0;
};

// A control in words, for screen readers and tooltips: its name and what it is for (empty when
// the name says it all). A value display is named by the row of its control.
struct tcControlWords
{
    int number;
    const char *name;
    const char *about;
};

// Control numbers of the main group.
namespace tcCtl {
inline constexpr int MainFreeDraw = 1000;
inline constexpr int ChAFreeDraw = 1001;
inline constexpr int ChDFreeDraw = 1004;
inline constexpr int SysAbout = 1005;
inline constexpr int SysMinimize = 1006;
inline constexpr int SysExit = 1007;
inline constexpr int StatOnline = 1008;
inline constexpr int StatDevice = 1009;
inline constexpr int StatPreset = 1010;
inline constexpr int Graph = 1011;
inline constexpr int MeterInp = 1012;
inline constexpr int MeterExp = 1013;
inline constexpr int MeterDees = 1014;
inline constexpr int MeterComp = 1015;
inline constexpr int MeterOut = 1016;
inline constexpr int Save = 1017;
inline constexpr int Take = 1018;
inline constexpr int Presets = 1019;
inline constexpr int Devices = 1020;
inline constexpr int Online = 1021;
inline constexpr int ViewCh = 1022;
inline constexpr int ViewChA = 1023;
inline constexpr int ViewChD = 1026;
inline constexpr int QSaveA = 1027;
inline constexpr int QSaveB = 1028;
inline constexpr int QSaveAB = 1029;
inline constexpr int DynGraph = 1030;
inline constexpr int GrHistory = 1031;
inline constexpr int InpGain = 2000;
inline constexpr int InpGainDspy = 2001;
inline constexpr int InpSymmetry = 2002;
inline constexpr int InpPhaseInv = 2003;
inline constexpr int InpPhanPwr = 2004;
inline constexpr int InpPPwrFollow = 2010;
inline constexpr int InpGainFollow = 2011;
inline constexpr int OutGainFollow = 2020;
inline constexpr int FilterHpf = 3001;
inline constexpr int FilterLpf = 3002;
inline constexpr int FilterHpfDspy = 3003;
inline constexpr int FilterLpfDspy = 3004;
inline constexpr int FilHpfIn = 3005;
inline constexpr int FilLpfIn = 3006;
inline constexpr int OutGain = 4000;
inline constexpr int OutGainDspy = 4001;
inline constexpr int OutLimiter = 4002;
inline constexpr int ExpIn = 5000;
inline constexpr int ExpDepth = 5001;
inline constexpr int ExpThresh = 5002;
inline constexpr int ExpClose = 5003;
inline constexpr int DeesIn = 6000;
inline constexpr int DeesFreq = 6001;
inline constexpr int DeesThr = 6002;
inline constexpr int DeesRls = 6003;
inline constexpr int CompIn = 7000;
inline constexpr int CompLookahead = 7001;
inline constexpr int CompLowLat = 7002;
inline constexpr int CompThr = 7003;
inline constexpr int CompRat = 7004;
inline constexpr int CompAtt = 7005;
inline constexpr int CompRls = 7006;
inline constexpr int CompRlsDspy = 7010;
inline constexpr int EqIn = 8000;
inline constexpr int Peq1FKnob = 8002;
inline constexpr int Peq1QKnob = 8003;
inline constexpr int Peq1LKnob = 8004;
inline constexpr int Peq1FDspy = 8005;
inline constexpr int Peq2FKnob = 8008;
inline constexpr int Peq2QKnob = 8009;
inline constexpr int Peq2LKnob = 8010;
inline constexpr int Seq1FKnob = 8014;
inline constexpr int Seq1LKnob = 8015;
inline constexpr int Seq2FKnob = 8018;
inline constexpr int Seq2LKnob = 8019;
inline constexpr int Seq2LDspy = 8021;
} // namespace tcCtl

// The control catalogue of the main group, in the order it is walked: 1000 to 1020, the
// quick-save buttons, the on-line box and the view radio group with its items, the dynamics
// graph and the gain-reduction history, then 2000 on.
// Ends with a row whose number is -1.
extern const tcControlName tcMainControlCatalogue[];
extern const tcSwitchBinding tcMainSwitchBindings[];
extern const tcValueBinding tcMainValueBindings[];
extern const tcControlWords tcMainControlWords[];

// The catalogue's name of a number; none for a number it does not list.
const char *tcMainControlName(int number);
// The words of a number; none for a number without them.
const tcControlWords *tcMainControlWordsOf(int number);

// Settings whose change redraws the equaliser graph.
bool tcIsEqGraphSetting(uint16_t id);
// The sixteen per-channel globals (phantom power and the three follow switches of each channel).
bool tcIsChannelGlobal(uint16_t id);
