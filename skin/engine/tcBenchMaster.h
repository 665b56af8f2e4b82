#pragma once

#include "tcBench.h"

class tcGuiImage;
class tcGuiRadioGroup;

// The skin reader: the skin vocabulary, the tables of named definitions (colours, gradients,
// fonts, offsets, regions), the records a skin keeps (settings, controls) and load().
class tcBenchMaster : public tcBench
{
public:
    static constexpr int MaxColours = 256;
    static constexpr int MaxGradients = 64;
    static constexpr int MaxFonts = 64;
    static constexpr int MaxOffsets = 10000;
    static constexpr int MaxRegions = 1024;
    // What one skin may create, so that entity expansion or a huge file cannot exhaust memory:
    // skin objects, and the other records without a fixed capacity (containers, tab lists and
    // their entries, setting and control records).
    static constexpr int MaxObjects = 100000;
    static constexpr int MaxRecords = 250000;
    // Expressions are kept within this range so that positions and sizes stay far from the
    // limits of integer arithmetic.
    static constexpr int ExprLimit = 1 << 24;

    enum ControlTable : int { ControlKnob, ControlCheckBox, ControlCombo, ControlTableCount };

    // A bench without a skin: loading creates only the built-in fonts.
    tcBenchMaster();
    // A bench for the skin folder (its "skin.xml"); an empty folder gives a bench without a skin.
    explicit tcBenchMaster(const QString &skinFolder);
    ~tcBenchMaster() override;

    const StateEntry *stateTable() const override;
    void clear() override;
    tcGuiObject *addObject(std::unique_ptr<tcGuiObject> object) override;
    const tcSkinFont *findFont(const char *name) const override;

    // Reads the skin file and post-loads every object; 0 or -1.
    virtual int load();

    // The absolute folder of the skin file.
    QString skinFolder() const;

    // Definition tables.
    tcSkinTable<tcSkinColour> &colourTable() { return m_colours; }
    tcSkinTable<tcSkinGradient> &gradientTable() { return m_gradients; }
    tcSkinTable<tcSkinFont> &fontTable() { return m_fonts; }
    tcSkinTable<tcSkinOffset> &offsetTable() { return m_offsets; }
    tcSkinTable<tcSkinRegion> &regionTable() { return m_regions; }
    tcSkinTable<tcSkinSetting> &settingTable() { return m_settings; }
    tcSkinTable<tcSkinControl> &controlTable(ControlTable which) { return m_controls[which]; }
    tcSkinColour *findColourSlot(const tcString &name) { return m_colours.find(name); }
    tcSkinColour *findColourSlot(std::string_view name) { return m_colours.find(name); }
    const tcSkinFont *defaultFont() const { return m_defaultFont; }
    const tcSkinFont *monoFont() const { return m_monoFont; }

    // The image of that name, created without a file when the registry has none; none when the
    // name belongs to an object of another kind.
    tcGuiImage *findOrCreateImage(std::string_view name);

    // Value types of the skin file.
    int evaluate(const char *text, bool wholeNameShortcut = true);
    QRgb resolveColour(const char *text) const;
    tcString resolveGradient(const char *text) const;
    // An image file name resolved against the skin folder, then the shared "skin_images".
    // Pictures are read only from inside these two folders.
    QString resolveImagePath(const char *name) const;
    // "skin_images" two folders above the skin folder.
    QString sharedImageFolder() const;

    // Naming: the id (or a generated name when there is none) behind the container prefix.
    tcString composeName(const char *id);
    tcString generatedName();

    // An object of the kind, named and registered; none for kinds the skin cannot create, and
    // none once the skin has created MaxObjects (the read then stops and fails).
    tcGuiObject *createObject(tcGuiKind kind, const tcString &name);
    // Counts one more record; false once the skin has made MaxRecords (the read then stops and
    // fails).
    bool admitRecord();

    tcGuiRadioGroup *currentRadioGroup() const { return m_radioGroup; }
    void setCurrentRadioGroup(tcGuiRadioGroup *group) { m_radioGroup = group; }

    // Values of the "barpos" element being read, applied when it closes.
    struct BarPosition
    {
        int channel = -1;
        int x = 0, y = 0, lampX = 0, lampY = 0;
        bool xGiven = false, yGiven = false, lampXGiven = false, lampYGiven = false;
    };
    BarPosition &pendingBarPosition() { return m_barPosition; }

private:
    void resetTables();
    void createBuiltInFonts();
    int offsetValue(const char *name, int length);

    tcSkinTable<tcSkinColour> m_colours{MaxColours};
    tcSkinTable<tcSkinGradient> m_gradients{MaxGradients};
    tcSkinTable<tcSkinFont> m_fonts{MaxFonts};
    tcSkinTable<tcSkinOffset> m_offsets{MaxOffsets};
    tcSkinTable<tcSkinRegion> m_regions{MaxRegions};
    tcSkinTable<tcSkinSetting> m_settings{1 << 30};
    tcSkinTable<tcSkinControl> m_controls[ControlTableCount] = {
        tcSkinTable<tcSkinControl>{1 << 30}, tcSkinTable<tcSkinControl>{1 << 30},
        tcSkinTable<tcSkinControl>{1 << 30}};
    int m_anonymous = 0;
    int m_records = 0;
    tcGuiRadioGroup *m_radioGroup = nullptr;
    const tcSkinFont *m_defaultFont = nullptr;
    const tcSkinFont *m_monoFont = nullptr;
    BarPosition m_barPosition;
};
