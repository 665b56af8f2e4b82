/*
 * Defines the skin file's vocabulary as a table of reader states: each state lists the elements
 * allowed inside it, each with its attribute table and start action, plus an optional end action
 * run when the element closes. The reader is the tcBenchMaster itself; a start action sets the new
 * element's Level (state and target object), and the attribute setters then cast that target to
 * the type the state implies. Definitions go into the bench's named tables, while skin objects are
 * found or created by full name. Containers and the current radio group are bench state that start
 * and end actions open and close in pairs.
 */
#include "tcSkinVocabulary.h"

#include "tcBenchMaster.h"
#include "tcGuiApGraph.h"
#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiDynGraph.h"
#include "tcGuiGrHistory.h"
#include "tcGuiFrame.h"
#include "tcGuiImage.h"
#include "tcGuiKnob.h"
#include "tcGuiLabel.h"
#include "tcGuiListbox.h"
#include "tcGuiMeter.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiRadioItem.h"
#include "tcGuiSlider.h"

#include <algorithm>
#include <climits>
#include <cstring>

using Attr = tcXmlData::AttributeEntry;
using Element = tcXmlData::ElementEntry;
using StateEntry = tcXmlData::StateEntry;
using Level = tcXmlData::Level;
using S = tcSkinVocabulary;

namespace {

// ---- value types -------------------------------------------------------------------------

tcBenchMaster *benchOf(tcXmlData *reader)
{
    // Each action gets the reader as a tcXmlData; the cast holds only because the reader driving
    // this table is a tcBenchMaster.
    return static_cast<tcBenchMaster *>(reader);
}

template <class T>
T *target(tcXmlData *reader)
{
    // Casts whatever the current level points at; nothing checks the type, so the caller must know
    // from the state which T the object is.
    return static_cast<T *>(reader->level().object);
}

tcGuiObject *objectOf(tcXmlData *reader)
{
    return target<tcGuiObject>(reader);
}

const char *idOf(const char **attributes)
{
    // Attributes come as name and value pairs ending at a null name; the first "id" wins, and a
    // null list or no id gives nullptr.
    for (const char **a = attributes; a && a[0]; a += 2) {
        if (std::strcmp(a[0], "id") == 0) {
            return a[1];
        }
    }
    return nullptr;
}

// Decimal integer: optional sign, then digits up to the first other character; no digits is 0.
int decimal(const char *text)
{
    // Example: "-42px" gives -42, "+" or "abc" gives 0; the running value is capped at INT_MAX at
    // each digit, so "99999999999" gives INT_MAX and its negative gives -INT_MAX.
    const char *p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        // value never exceeds INT_MAX before this step, so value * 10 + 9 stays well inside long
        // long.
        value = std::min<long long>(value * 10 + (*p - '0'), INT_MAX);
        ++p;
    }
    return int(negative ? -value : value);
}

bool flag0(const char *text)
{
    // Only the exact text "0" is false: "", "false" and "00" are all true.
    return std::strcmp(text, "0") != 0;
}

bool flagN(const char *text)
{
    // True for any nonzero leading number: "2" and "-1" are true, while "yes" reads as 0 and is
    // false.
    return decimal(text) != 0;
}

// Two letters: vertical placement first ("b", "c", else top), then horizontal ("c", "r", else
// left).
int alignmentOf(const char *text)
{
    // Examples: "br" gives bottom and right, "c" gives vertical centre and left, an empty text
    // gives top and left.
    int flags = AlignTopFlag;
    if (text[0] == 'b') {
        flags = AlignBottomFlag;
    } else if (text[0] == 'c') {
        flags = AlignVCentreFlag;
    }
    // text[1] is read only when text[0] is not the terminator, so a one-letter or empty text never
    // reads past its end.
    const char horizontal = text[0] ? text[1] : '\0';
    if (horizontal == 'c') {
        flags |= AlignHCentreFlag;
    } else if (horizontal == 'r') {
        flags |= AlignRightFlag;
    } else {
        flags |= AlignLeftFlag;
    }
    return flags;
}

int expr(tcXmlData *reader, const char *text)
{
    // Numbers in positions, captions, rings, regions and bar positions go through the bench's
    // evaluate rather than decimal, so they accept whatever that evaluator does.
    return benchOf(reader)->evaluate(text);
}

QRgb colour(tcXmlData *reader, const char *text)
{
    // Every colour attribute in this vocabulary is resolved here by the bench rather than read
    // directly as hexadecimal.
    return benchOf(reader)->resolveColour(text);
}

tcGuiImage *image(tcXmlData *reader, const char *name)
{
    // Every picture attribute of this vocabulary, from focus marks to meters and frames, names its
    // image through this call.
    return benchOf(reader)->findOrCreateImage(name);
}

const tcSkinFont *font(tcXmlData *reader, const char *name)
{
    // May give nullptr; each font setter below checks the result and then keeps the font already
    // set.
    return benchOf(reader)->findFont(name);
}

bool isTransparentText(const char *text)
{
    // Case-sensitive: only "TRANSPARENT" exactly, not "transparent".
    return std::strcmp(text, "TRANSPARENT") == 0;
}

// ---- start and end actions ---------------------------------------------------------------

void startSkin(tcXmlData *reader, const char *, const char **)
{
    // The root carries no object; only its element list, bodyElements, matters to what follows.
    reader->level() = Level{S::Skin, nullptr};
}

void startContainer(tcXmlData *reader, const char *, const char **attributes)
{
    tcBenchMaster *bench = benchOf(reader);
    // A refused container empties the level and opens nothing, so no closeContainer is owed for
    // it.
    if (!bench->admitRecord()) {
        reader->level() = Level{};
        return;
    }
    // Paired with endContainer, the end action of the Container state, which closes what this
    // opens.
    bench->openContainer(bench->composeName(idOf(attributes)));
    reader->level() = Level{S::Container, nullptr};
}

void endContainer(tcXmlData *reader)
{
    // Closes the container startContainer opened for this element.
    benchOf(reader)->closeContainer();
}

template <class T>
void startDefinition(tcXmlData *reader, const char **attributes, tcSkinTable<T> &table,
                     const char *fullMessage)
{
    // A name already in the table reuses its entry, so a repeated definition overwrites the
    // earlier values attribute by attribute. Only a new entry in a table whose capacity exceeds
    // MaxRecords must first pass admitRecord; smaller tables are bounded by their own capacity
    // alone.
    tcBenchMaster *bench = benchOf(reader);
    const tcString name = bench->composeName(idOf(attributes));
    T *entry = table.find(name);
    if (!entry && table.capacity() > tcBenchMaster::MaxRecords && !bench->admitRecord()) {
        reader->level() = Level{};
        return;
    }
    if (!entry) {
        entry = table.add(name);
    }
    // add gives nullptr once count reaches capacity; the element is then reported and ignored with
    // an empty level.
    if (!entry) {
        bench->message("%s", fullMessage);
        reader->level() = Level{};
        return;
    }
    // Every table kind shares state Definition; the attribute table of the element decides which
    // record type the setters cast the entry to.
    reader->level() = Level{S::Definition, entry};
}

void startColour(tcXmlData *reader, const char *, const char **attributes)
{
    startDefinition(reader, attributes, benchOf(reader)->colourTable(),
                    "ERROR: Maximimum number of COLOR objects exceeded");
}

void startGradient(tcXmlData *reader, const char *, const char **attributes)
{
    startDefinition(reader, attributes, benchOf(reader)->gradientTable(),
                    "ERROR: Maximimum number of gradient objects exceeded");
}

void startOffset(tcXmlData *reader, const char *, const char **attributes)
{
    startDefinition(reader, attributes, benchOf(reader)->offsetTable(),
                    "ERROR: Maximimum number of OFFSET objects exceeded");
}

void startRegion(tcXmlData *reader, const char *, const char **attributes)
{
    startDefinition(reader, attributes, benchOf(reader)->regionTable(),
                    "ERROR: Maximimum number of REGION objects exceeded");
}

void startFont(tcXmlData *reader, const char *, const char **attributes)
{
    startDefinition(reader, attributes, benchOf(reader)->fontTable(),
                    "ERROR: Maximimum number of FONT objects exceeded");
}

void startSetting(tcXmlData *reader, const char *, const char **attributes)
{
    startDefinition(reader, attributes, benchOf(reader)->settingTable(), "");
}

void startControlKnob(tcXmlData *reader, const char *, const char **attributes)
{
    // Knob, check-box and combo controls share one record layout but each kind has its own table,
    // picked by the tcBenchMaster constant.
    startDefinition(reader, attributes, benchOf(reader)->controlTable(tcBenchMaster::ControlKnob),
                    "");
}

void startControlCheckBox(tcXmlData *reader, const char *, const char **attributes)
{
    startDefinition(reader, attributes,
                    benchOf(reader)->controlTable(tcBenchMaster::ControlCheckBox), "");
}

void startControlCombo(tcXmlData *reader, const char *, const char **attributes)
{
    startDefinition(reader, attributes, benchOf(reader)->controlTable(tcBenchMaster::ControlCombo),
                    "");
}

void startTabList(tcXmlData *reader, const char *, const char **attributes)
{
    tcBenchMaster *bench = benchOf(reader);
    const tcString name = bench->composeName(idOf(attributes));
    // An existing list is reused without asking admitRecord; only a new list needs it. Its
    // "object" elements append, so a repeated tablist extends the earlier list rather than
    // replacing it.
    tcSkinTabList *list = bench->findTabList(name);
    if (!list) {
        if (!bench->admitRecord()) {
            reader->level() = Level{};
            return;
        }
        list = bench->addTabList(name);
    }
    reader->level() = Level{S::TabList, list};
}

// The object of that full name: the registered one, or a new one of the kind. An element whose
// name already belongs to another kind of object is ignored with everything inside it.
tcGuiObject *openObject(tcXmlData *reader, const tcString &name, tcGuiKind kind, int state)
{
    tcBenchMaster *bench = benchOf(reader);
    tcGuiObject *object = bench->findObject(name);
    // Example: a "knob" element with the full name of an earlier "slider" is reported with its
    // line and left out, children included.
    if (object && object->kind() != kind) {
        bench->message("ERROR: \"%s\" is already another kind of object, element ignored on line "
                       "%d of the skin file.",
                       name.text(), reader->currentLine());
        reader->level() = Level{};
        return nullptr;
    }
    if (!object) {
        // createObject may fail; the level is then emptied below and nullptr tells the caller not
        // to open a container.
        object = bench->createObject(kind, name);
    }
    reader->level() = object ? Level{state, object} : Level{};
    return object;
}

tcGuiObject *startObject(tcXmlData *reader, const char **attributes, tcGuiKind kind, int state)
{
    // Shared by every object start action except radio items, which hand their own name to
    // openObject.
    return openObject(reader, benchOf(reader)->composeName(idOf(attributes)), kind, state);
}

// Frames, labels and radio groups give their children a prefix of their own.
void openAnonymousContainer(tcXmlData *reader)
{
    tcBenchMaster *bench = benchOf(reader);
    // A refusal replaces the level startObject has just set with an empty one: the object is kept,
    // but this element sets nothing more on it and no container is opened.
    if (!bench->admitRecord()) {
        reader->level() = Level{};
        return;
    }
    // A null id: the container's name is composed without one.
    bench->openContainer(bench->composeName(nullptr));
}

void startImage(tcXmlData *reader, const char *, const char **attributes)
{
    // Images open no container; their element list holds only "position".
    startObject(reader, attributes, tcGuiKind::Image, S::ImageState);
}

void startFrame(tcXmlData *reader, const char *, const char **attributes)
{
    // The container opens only when the object exists, matching the closeContainer that endFrame
    // runs for FrameState.
    if (startObject(reader, attributes, tcGuiKind::Frame, S::FrameState)) {
        openAnonymousContainer(reader);
    }
}

void startLabel(tcXmlData *reader, const char *, const char **attributes)
{
    if (startObject(reader, attributes, tcGuiKind::Label, S::LabelState)) {
        openAnonymousContainer(reader);
    }
}

void startRadioGroup(tcXmlData *reader, const char *, const char **attributes)
{
    // The group is checked here because a failed start leaves no group to make current.
    tcGuiObject *group = startObject(reader, attributes, tcGuiKind::RadioGroup, S::RadioGroupState);
    if (group) {
        openAnonymousContainer(reader);
        // Set after the container opens so the items read inside this element join this group;
        // endRadioGroup clears it again.
        benchOf(reader)->setCurrentRadioGroup(static_cast<tcGuiRadioGroup *>(group));
    }
}

// Radio items are named by their bare id, without the container prefix.
void startRadioItem(tcXmlData *reader, const char *, const char **attributes)
{
    tcBenchMaster *bench = benchOf(reader);
    const char *id = idOf(attributes);
    // Without an id the name comes from generatedName.
    const tcString name = id ? tcString(id) : bench->generatedName();
    tcGuiObject *item = openObject(reader, name, tcGuiKind::RadioItem, S::RadioItemState);
    // The item is handed to the group each time its element is read, whether openObject found it
    // or made it.
    if (item && bench->currentRadioGroup()) {
        bench->currentRadioGroup()->addItem(static_cast<tcGuiRadioItem *>(item));
    }
}

// Start actions for kinds that need nothing beyond finding or creating the object; the three knob
// kinds share KnobState and so one element list.
#define Q9_START_OBJECT(function, kind, state)                                                     \
    void function(tcXmlData *reader, const char *, const char **attributes)                        \
    {                                                                                              \
        startObject(reader, attributes, tcGuiKind::kind, S::state);                                \
    }

Q9_START_OBJECT(startButton, Button, ButtonState)
Q9_START_OBJECT(startNavButton, NavButton, NavButtonState)
Q9_START_OBJECT(startCombo, Combo, ComboState)
Q9_START_OBJECT(startListbox, Listbox, ListboxState)
Q9_START_OBJECT(startLamp, Lamp, LampState)
Q9_START_OBJECT(startCheckBox, CheckBox, CheckBoxState)
Q9_START_OBJECT(startDisplay, Display, DisplayState)
Q9_START_OBJECT(startKnob, Knob, KnobState)
Q9_START_OBJECT(startNavKnob, NavKnob, KnobState)
Q9_START_OBJECT(startNavKnombo, NavKnombo, KnobState)
Q9_START_OBJECT(startSlider, Slider, SliderState)
Q9_START_OBJECT(startMeter, Meter, MeterState)
Q9_START_OBJECT(startApGraph, ApGraph, ApGraphState)
Q9_START_OBJECT(startDynGraph, DynGraph, DynGraphState)
Q9_START_OBJECT(startGrHistory, GrHistory, GrHistoryState)

#undef Q9_START_OBJECT

// A closing frame or label inside another object becomes that object's decoration.
tcGuiObject *decoratedOwner(tcXmlData *reader)
{
    // The enclosing element must itself be an object element with a live object; skin, containers,
    // definitions and empty levels give no owner.
    const Level &parent = reader->parentLevel();
    if (!S::isObjectState(parent.state) || !parent.object) {
        return nullptr;
    }
    auto *owner = static_cast<tcGuiObject *>(parent.object);
    // Guards against a parent level that points at the same object as this element's own level.
    return owner != reader->level().object ? owner : nullptr;
}

void endFrame(tcXmlData *reader)
{
    // Closed before anything else, pairing with openAnonymousContainer in startFrame whether or
    // not the frame becomes a decoration.
    benchOf(reader)->closeContainer();
    auto *frame = target<tcGuiFrame>(reader);
    // Example: a frame inside a button becomes that button's frame; a frame directly inside skin
    // or a container has no object parent and stays a plain object.
    if (tcGuiObject *owner = decoratedOwner(reader)) {
        owner->setFrame(frame);
        frame->setDecoration(true);
    }
}

void endLabel(tcXmlData *reader)
{
    benchOf(reader)->closeContainer();
    auto *label = target<tcGuiLabel>(reader);
    if (tcGuiObject *owner = decoratedOwner(reader)) {
        const auto &labels = owner->labels();
        // A label element read again under the same owner would otherwise be added to its list
        // twice.
        if (std::find(labels.begin(), labels.end(), label) == labels.end()) {
            owner->addLabel(label);
        }
        label->setDecoration(true);
    }
}

void endRadioGroup(tcXmlData *reader)
{
    benchOf(reader)->closeContainer();
    // Cleared so no later item can join a group whose element has already ended.
    benchOf(reader)->setCurrentRadioGroup(nullptr);
}

void startBitmap(tcXmlData *reader, const char *name, const char **attributes)
{
    // sameObject makes this level point at the enclosing object, which objectOf then reads.
    tcXmlData::sameObject(reader, name, attributes);
    // Each "bitmap" element fills image slot 0 unless its "state" says otherwise.
    objectOf(reader)->setImageIndex(0);
}

void startBarPosition(tcXmlData *reader, const char *, const char **)
{
    // The level keeps the enclosing meter as its object so that endBarPosition can cast it.
    reader->level() = Level{S::BarPosition, reader->parentLevel().object};
    // Reset so coordinates given in an earlier barpos element do not carry over into this one.
    benchOf(reader)->pendingBarPosition() = tcBenchMaster::BarPosition{};
}

void endBarPosition(tcXmlData *reader)
{
    auto *meter = target<tcGuiMeter>(reader);
    const tcBenchMaster::BarPosition &p = benchOf(reader)->pendingBarPosition();
    // A channel outside 0 .. channels() - 1, counting the channels set so far, drops the whole
    // element without a message.
    if (p.channel < 0 || p.channel >= meter->channels()) {
        return;
    }
    // Coordinates not given keep the channel's current ones: ch="1" x="40" moves bar 1 to x 40 and
    // leaves its y and its lamp as they were.
    meter->setBarPosition(p.channel, p.xGiven ? p.x : meter->barX(p.channel),
                          p.yGiven ? p.y : meter->barY(p.channel));
    meter->setLampPosition(p.channel, p.lampXGiven ? p.lampX : meter->lampX(p.channel),
                           p.lampYGiven ? p.lampY : meter->lampY(p.channel));
}

// ---- attribute setters -------------------------------------------------------------------

void setInherit(tcXmlData *reader, const char *value, int)
{
    tcGuiObject *object = objectOf(reader);
    // Looked up by the text exactly as written, with no container prefix; an unknown name, or the
    // object naming itself, is ignored.
    tcGuiObject *source = benchOf(reader)->findObject(std::string_view(value));
    if (source && source != object) {
        // Only objects already read can be found, so the source must come earlier in the file; the
        // attributes that follow "inherit" in each table then apply on top of the copy.
        object->copyAppearance(*source);
    }
}

// Indices used by positionAttrs and regionAttrs; both setters treat any value past BoxW as the
// height.
enum Box : int { BoxX, BoxY, BoxW, BoxH };

void setPosition(tcXmlData *reader, const char *value, int which)
{
    tcGuiObject *object = objectOf(reader);
    // Evaluated once before the switch, whichever coordinate it is for.
    const int n = expr(reader, value);
    switch (which) {
    case BoxX:
        object->setX(n);
        break;
    case BoxY:
        object->setY(n);
        break;
    case BoxW:
        object->setWidth(n);
        break;
    default:
        object->setHeight(n);
        break;
    }
}

// Indices of textAttrs; setText treats any value past TextAlign as TextDip.
enum TextAttr : int {
    TextValue,
    TextX,
    TextY,
    TextW,
    TextH,
    TextColour,
    TextFont,
    TextAlign,
    TextDip
};

void setText(tcXmlData *reader, const char *value, int which)
{
    tcGuiObject *object = objectOf(reader);
    switch (which) {
    // The caption text is taken literally, not evaluated.
    case TextValue:
        object->setCaptionText(tcString(value));
        break;
    case TextX:
        object->setCaptionX(expr(reader, value));
        break;
    case TextY:
        object->setCaptionY(expr(reader, value));
        break;
    case TextW:
        object->setCaptionWidth(expr(reader, value));
        break;
    case TextH:
        object->setCaptionHeight(expr(reader, value));
        break;
    case TextColour:
        object->setCaptionColour(colour(reader, value));
        break;
    case TextFont:
        if (const tcSkinFont *f = font(reader, value)) {
            object->setFont(f);
        }
        break;
    case TextAlign:
        object->setAlignment(alignmentOf(value));
        break;
    default:
        // dip uses flagN, so "1" turns it on and "yes" does not.
        object->setDip(flagN(value));
        break;
    }
}

enum FocusAttr : int {
    FocusX,
    FocusY,
    FocusW,
    FocusH,
    FocusImage,
    FocusColour,
    FocusLine,
    FocusRadius
};

void setFocus(tcXmlData *reader, const char *value, int which)
{
    // The object's own focus mark, edited in place; the bench's shared focus ring style is
    // separate.
    tcFocusMark &mark = objectOf(reader)->focusMark();
    switch (which) {
    case FocusX:
        mark.x = expr(reader, value);
        break;
    case FocusY:
        mark.y = expr(reader, value);
        break;
    case FocusW:
        mark.width = expr(reader, value);
        // The Given flags record that w or h was set at all, apart from the value it was set to.
        mark.widthGiven = true;
        break;
    case FocusH:
        mark.height = expr(reader, value);
        mark.heightGiven = true;
        break;
    case FocusImage:
        mark.image = image(reader, value);
        // Only an image or a colour enables the mark; x, y, w, h, linew and radius alone leave
        // enabled as it was.
        mark.enabled = true;
        break;
    case FocusColour:
        mark.colour = colour(reader, value);
        mark.enabled = true;
        break;
    case FocusLine:
        mark.lineWidth = expr(reader, value);
        break;
    default:
        mark.radius = expr(reader, value);
        break;
    }
}

void setBitmapState(tcXmlData *reader, const char *value, int)
{
    // Picks the image slot that the "image" attribute, run after it, fills; startBitmap set slot 0
    // before.
    objectOf(reader)->setImageIndex(decimal(value));
}

void setBitmapImage(tcXmlData *reader, const char *value, int)
{
    objectOf(reader)->setImage(image(reader, value));
}

void setModeFlagAttr(tcXmlData *reader, const char *value, int)
{
    // Buttons' "autorepeat" goes into the generic mode flag; anything but "0" turns it on.
    objectOf(reader)->setModeFlag(flag0(value));
}

void setKnobType(tcXmlData *reader, const char *value, int)
{
    const int style = tcGuiKnob::ringStyleOf(value);
    // A negative style means the text was not recognised; the knob keeps its current ring style.
    if (style < 0) {
        return;
    }
    // Knobs, navigation knobs and knob-combos are all knobs.
    static_cast<tcGuiKnob *>(objectOf(reader))->setRingStyle(style);
}

enum KnobImage : int { KnobStrip, LightStrip };

void setKnobBitmap(tcXmlData *reader, const char *value, int which)
{
    auto *knob = static_cast<tcGuiKnob *>(objectOf(reader));
    tcGuiImage *strip = image(reader, value);
    // The table entry's index picks the setter: KnobStrip for "kimage", LightStrip for "limage".
    which == KnobStrip ? knob->setKnobImage(strip) : knob->setLightImage(strip);
}

void setSliderDirection(tcXmlData *reader, const char *value, int)
{
    // Any text other than "horz" or "vert" leaves the direction unchanged.
    if (std::strcmp(value, "horz") == 0) {
        target<tcGuiSlider>(reader)->setHorizontal(true);
    } else if (std::strcmp(value, "vert") == 0) {
        target<tcGuiSlider>(reader)->setHorizontal(false);
    }
}

enum SliderImage : int { Rail, Thumb };

void setSliderBitmap(tcXmlData *reader, const char *value, int which)
{
    auto *slider = target<tcGuiSlider>(reader);
    tcGuiImage *picture = image(reader, value);
    which == Rail ? slider->setRailImage(picture) : slider->setThumbImage(picture);
}

void setRadioBitmap(tcXmlData *reader, const char *value, int)
{
    // The picture is set on the group, not on any single item.
    target<tcGuiRadioGroup>(reader)->setDefaultItemImage(image(reader, value));
}

enum ItemAttr : int {
    ItemX,
    ItemY,
    ItemValue,
    ItemColour,
    ItemFont,
    ItemTextX,
    ItemTextY,
    ItemAlign,
    ItemImage
};

void setRadioItem(tcXmlData *reader, const char *value, int which)
{
    auto *item = target<tcGuiRadioItem>(reader);
    switch (which) {
    case ItemX:
        // Positions and text offsets are all evaluated; the caption text and image are not.
        item->setRelativeX(expr(reader, value));
        break;
    case ItemY:
        item->setRelativeY(expr(reader, value));
        break;
    case ItemValue:
        item->setCaptionText(tcString(value));
        break;
    case ItemColour:
        item->setCaptionColour(colour(reader, value));
        break;
    case ItemFont:
        if (const tcSkinFont *f = font(reader, value)) {
            item->setFont(f);
        }
        break;
    case ItemTextX:
        item->setTextX(expr(reader, value));
        break;
    case ItemTextY:
        item->setTextY(expr(reader, value));
        break;
    case ItemAlign:
        // The caption's place in the box at (tx, ty) of the item's size: "cc" centres it.
        item->setAlignment(alignmentOf(value));
        break;
    default:
        item->setImage(image(reader, value));
        break;
    }
}

void setComboType(tcXmlData *reader, const char *value, int)
{
    const int type = tcGuiCombo::typeOf(value);
    // A negative type means the text was not recognised, so the combo keeps its type.
    if (type >= 0) {
        target<tcGuiCombo>(reader)->setType(type);
    }
}

void setListboxType(tcXmlData *reader, const char *value, int)
{
    const int mode = tcGuiListbox::modeOf(value);
    // A negative mode means the text was not recognised, so the list box keeps its mode.
    if (mode >= 0) {
        target<tcGuiListbox>(reader)->setMode(mode);
    }
}

void setListColour(tcXmlData *reader, const char *value, int which)
{
    tcGuiObject *object = objectOf(reader);
    // listColourAttrs appear only in the combo and listbox element lists, so anything here that is
    // not a combo is a list box.
    tcListColours &colours = object->kind() == tcGuiKind::Combo
                                 ? static_cast<tcGuiCombo *>(object)->colours()
                                 : static_cast<tcGuiListbox *>(object)->colours();
    // which is the tcListColours index from the table entry, always below Count.
    colours.value[which] = colour(reader, value);
}

enum DropAttr : int { DropRows, DropFont };

void setDrop(tcXmlData *reader, const char *value, int which)
{
    auto *combo = target<tcGuiCombo>(reader);
    // rows is evaluated; an unknown drop font keeps the list font already set.
    if (which == DropRows) {
        combo->setRows(expr(reader, value));
    } else if (const tcSkinFont *f = font(reader, value)) {
        combo->setListFont(f);
    }
}

// Typing options shared by displays and combos.
enum EditAttr : int { Editable, Units, Pattern, DoubleClickable };

void setEditOption(tcEditOptions &options, const char *value, int which)
{
    switch (which) {
    case Editable:
        // The value is not read: editable="0" still turns editing on.
        options.editable = true;
        break;
    case Units:
        options.units = value;
        break;
    case Pattern:
        options.pattern = value;
        break;
    default:
        // dclickable uses flag0, so only "0" turns it off.
        options.doubleClickable = flag0(value);
        break;
    }
}

// Starting at 10 keeps these clear of the EditAttr indices 0 .. 3, so the default branch of
// setComboMode can pass every other index on to setEditOption.
enum ComboModeAttr : int { ComboType = 10, ComboReverse, ComboAutoRoll };

void setComboMode(tcXmlData *reader, const char *value, int which)
{
    auto *combo = target<tcGuiCombo>(reader);
    switch (which) {
    case ComboType:
        // Reached from "mode", the same setter the combo element's own "type" attribute uses.
        setComboType(reader, value, 0);
        break;
    case ComboReverse:
        combo->setReverse(flag0(value));
        break;
    case ComboAutoRoll:
        // autoroll is kept in the combo's generic mode flag.
        combo->setModeFlag(flag0(value));
        break;
    default:
        // Editable, units, dlgregexp and dclickable share one handler with displays.
        setEditOption(combo->editOptions(), value, which);
        break;
    }
}

void setListboxItemFont(tcXmlData *reader, const char *value, int)
{
    // An unknown font name keeps the item font already set.
    if (const tcSkinFont *f = font(reader, value)) {
        target<tcGuiListbox>(reader)->setItemFont(f);
    }
}

enum ListboxModeAttr : int { ListboxType, ListboxSingleClick };

void setListboxMode(tcXmlData *reader, const char *value, int which)
{
    if (which == ListboxType) {
        setListboxType(reader, value, 0);
    } else {
        // sclickable: anything but "0" turns single-click on.
        target<tcGuiListbox>(reader)->setSingleClick(flag0(value));
    }
}

enum DisplayTextAttr : int {
    DisplayFont,
    DisplayX,
    DisplayY,
    DisplayAlign,
    // Indices of displayTextAttrs; setDisplayText treats any value past DisplayChars as
    // DisplayPad.
    DisplayChars,
    DisplayPad
};

void setDisplayText(tcXmlData *reader, const char *value, int which)
{
    auto *display = target<tcGuiDisplay>(reader);
    switch (which) {
    case DisplayFont:
        if (const tcSkinFont *f = font(reader, value)) {
            display->setFont(f);
        }
        break;
    case DisplayX:
        // Display captions use the same caption coordinates as other objects, evaluated.
        display->setCaptionX(expr(reader, value));
        break;
    case DisplayY:
        display->setCaptionY(expr(reader, value));
        break;
    case DisplayAlign:
        display->setAlignment(alignmentOf(value));
        break;
    case DisplayChars:
        // A character count is never negative, nor longer than any display can show.
        display->setCharacterCount(std::clamp(expr(reader, value), 0, 1024));
        break;
    default:
        // pad uses flag0, so only "0" turns it off.
        display->setPad(flag0(value));
        break;
    }
}

void setDisplayColour(tcXmlData *reader, const char *value, int which)
{
    auto *display = target<tcGuiDisplay>(reader);
    // which is the tcGuiDisplay colour slot given by the table entry.
    const auto slot = tcGuiDisplay::Colour(which);
    // Only the background, error and warning backgrounds and the frame may be "TRANSPARENT"; for a
    // foreground slot that text goes to the colour resolver like any other.
    const bool mayBeTransparent = slot == tcGuiDisplay::Bg || slot == tcGuiDisplay::BgError ||
                                  slot == tcGuiDisplay::BgWarn || slot == tcGuiDisplay::FrameColour;
    if (mayBeTransparent && isTransparentText(value)) {
        display->setTransparent(slot);
    } else {
        display->setColour(slot, colour(reader, value));
    }
}

// 10 keeps marquee clear of the EditAttr indices that setDisplayMode passes on to setEditOption.
enum DisplayModeAttr : int { DisplayMarquee = 10 };

void setDisplayMode(tcXmlData *reader, const char *value, int which)
{
    auto *display = target<tcGuiDisplay>(reader);
    if (which == DisplayMarquee) {
        // marquee is kept in the display's generic mode flag; only "0" turns it off.
        display->setModeFlag(flag0(value));
    } else {
        setEditOption(display->editOptions(), value, which);
    }
}

enum BarAttr : int { BarChannel, BarX, BarY, LampX, LampY };

void setBarPosition(tcXmlData *reader, const char *value, int which)
{
    tcBenchMaster::BarPosition &p = benchOf(reader)->pendingBarPosition();
    // Every barpos value, channel included, is evaluated and kept in the bench until
    // endBarPosition applies it to the meter.
    const int n = expr(reader, value);
    switch (which) {
    case BarChannel:
        p.channel = n;
        break;
    case BarX:
        p.x = n;
        p.xGiven = true;
        break;
    case BarY:
        p.y = n;
        p.yGiven = true;
        break;
    case LampX:
        p.lampX = n;
        p.lampXGiven = true;
        break;
    default:
        p.lampY = n;
        p.lampYGiven = true;
        break;
    }
}

enum MeterTextAttr : int { MeterTextX, MeterTextY, MeterTextColour };

void setMeterText(tcXmlData *reader, const char *value, int which)
{
    auto *meter = target<tcGuiMeter>(reader);
    // Meter text coordinates are evaluated; the colour is resolved by the bench.
    if (which == MeterTextX) {
        meter->setTextX(expr(reader, value));
    } else if (which == MeterTextY) {
        meter->setTextY(expr(reader, value));
    } else {
        meter->setTextColour(colour(reader, value));
    }
}

enum MeterImage : int { MeterBg, MeterBar, MeterOverload };

void setMeterBitmap(tcXmlData *reader, const char *value, int which)
{
    auto *meter = target<tcGuiMeter>(reader);
    // The picture is named once, then handed to the background, bar or overload setter by the
    // table entry's index.
    tcGuiImage *picture = image(reader, value);
    if (which == MeterBg) {
        meter->setBackgroundImage(picture);
    } else if (which == MeterBar) {
        meter->setBarImage(picture);
    } else {
        meter->setOverloadImage(picture);
    }
}

enum MeterTypeAttr : int { MeterStyle, MeterClip, MeterVertical, MeterTicks, MeterChannels };

void setMeterType(tcXmlData *reader, const char *value, int which)
{
    auto *meter = target<tcGuiMeter>(reader);
    switch (which) {
    case MeterStyle:
        // An unknown style text keeps the current style.
        if (const int style = tcGuiMeter::styleOf(value); style >= 0) {
            meter->setStyle(style);
        }
        break;
    case MeterClip:
        // clip, vertical and ticks use flagN: a nonzero number turns them on, any word leaves them
        // off.
        meter->setClip(flagN(value));
        break;
    case MeterVertical:
        meter->setVertical(flagN(value));
        break;
    case MeterTicks:
        meter->setTicks(flagN(value));
        break;
    default:
        // A non-zero result from setChannels is reported with the message below; the element goes
        // on being read.
        if (meter->setChannels(decimal(value)) != 0) {
            benchOf(reader)->message(
                "ERROR: Maximimum meter channels exceeded, use tcGuiMeter::set_max_chans()");
        }
        break;
    }
}

void setGraphColour(tcXmlData *reader, const char *value, int which)
{
    // which combines the base graph slots with the kind's own, as the colour tables pair them; the
    // object is cast to tcGuiGraph whatever graph kind it is.
    static_cast<tcGuiGraph *>(objectOf(reader))->setGraphColour(which, colour(reader, value));
}

enum HistoryAttr : int { HistorySeconds, HistoryPerChannel };

void setHistory(tcXmlData *reader, const char *value, int which)
{
    auto *history = target<tcGuiGrHistory>(reader);
    if (which == HistorySeconds) {
        // seconds is read with decimal, not evaluated; perchannel uses flagN.
        history->setDefaultSeconds(decimal(value));
    } else {
        history->setPerChannel(flagN(value));
    }
}

void setGraphRadius(tcXmlData *reader, const char *value, int)
{
    // The radius is a plain decimal, not evaluated.
    target<tcGuiApGraph>(reader)->setCornerRadius(decimal(value));
}

// The room around the plot for the title, labels and axis titles.
void setGraphGutter(tcXmlData *reader, const char *value, int which)
{
    // Negative gutters become 0; which is the tcGuiGraph::Gutter of the table entry.
    target<tcGuiGraph>(reader)->setGutter(tcGuiGraph::Gutter(which), std::max(0, decimal(value)));
}

enum FrameAttr : int {
    FrameColour,
    FrameFill,
    FrameRadius,
    FrameBorder,
    FrameVGrad,
    FrameHGrad,
    FrameImage
};

void setFrame(tcXmlData *reader, const char *value, int which)
{
    auto *frame = target<tcGuiFrame>(reader);
    switch (which) {
    case FrameColour:
        frame->setColour1(colour(reader, value));
        break;
    case FrameFill:
        // fill uses flagN; radius and border are plain decimals, not evaluated.
        frame->setFill(flagN(value));
        break;
    case FrameRadius:
        frame->setRadius(decimal(value));
        break;
    case FrameBorder:
        frame->setBorder(decimal(value));
        break;
    case FrameVGrad:
        // Gradient stop texts are resolved by the bench, as for gradient definitions.
        frame->setVerticalStops(benchOf(reader)->resolveGradient(value));
        break;
    case FrameHGrad:
        frame->setHorizontalStops(benchOf(reader)->resolveGradient(value));
        break;
    default:
        frame->setImage(image(reader, value));
        break;
    }
}

enum ImageAttr : int { ImageFile, ImageSections, ImageTrans, ImageDirection };

void setImage(tcXmlData *reader, const char *value, int which)
{
    auto *picture = target<tcGuiImage>(reader);
    switch (which) {
    case ImageFile:
        // The file name goes through the bench's resolveImagePath before it is stored.
        picture->setFile(benchOf(reader)->resolveImagePath(value));
        break;
    case ImageSections: {
        const int sections = expr(reader, value);
        if (sections < 1) {
            // A strip needs at least one frame; anything less would leave frames of no size.
            benchOf(reader)->message("ERROR: Image \"%s\" needs at least one section, not %d, on "
                                     "line %d of the skin file.",
                                     picture->name().text(), sections, reader->currentLine());
            picture->setFrameCount(1);
        } else {
            picture->setFrameCount(sections);
        }
        break;
    }
    case ImageTrans:
        // The transparent colour is resolved like any other colour text.
        picture->setTransparentColour(colour(reader, value));
        break;
    default:
        // Any text other than "vert" or "horz" leaves the direction unchanged.
        if (std::strcmp(value, "vert") == 0) {
            picture->setVertical(true);
        } else if (std::strcmp(value, "horz") == 0) {
            picture->setVertical(false);
        }
        break;
    }
}

void setColourValue(tcXmlData *reader, const char *value, int)
{
    // Both "rgb" and "rgba" land here; the bench's resolver reads the text either way.
    target<tcSkinColour>(reader)->value = colour(reader, value);
}

void setGradientStops(tcXmlData *reader, const char *value, int)
{
    // The stops are stored resolved, replacing the default black-to-white ramp.
    target<tcSkinGradient>(reader)->stops = benchOf(reader)->resolveGradient(value);
}

void setOffsetValue(tcXmlData *reader, const char *value, int)
{
    // evaluate is given false here, where expr passes the text alone.
    target<tcSkinOffset>(reader)->value = benchOf(reader)->evaluate(value, false);
}

void setRegion(tcXmlData *reader, const char *value, int which)
{
    QRect &rect = target<tcSkinRegion>(reader)->rect;
    const int n = expr(reader, value);
    switch (which) {
    case BoxX:
        // moveLeft and moveTop keep the size while setWidth and setHeight keep the corner, so x,
        // y, w and h may come in any order: x="10" on the default 0,0,100,100 gives 10,0,100,100.
        rect.moveLeft(n);
        break;
    case BoxY:
        rect.moveTop(n);
        break;
    case BoxW:
        rect.setWidth(n);
        break;
    default:
        rect.setHeight(n);
        break;
    }
}

enum FontAttr : int { FontFace, FontSize, FontBold, FontItalic, FontAngle, FontSpace };

// Glyphs beyond this size are of no use on a panel and costly to render.
constexpr int MaxFontPixels = 512;

void setFontAttr(tcXmlData *reader, const char *value, int which)
{
    auto *record = target<tcSkinFont>(reader);
    switch (which) {
    case FontFace:
        // The face is kept both as text and in the QFont itself.
        record->face = QString::fromUtf8(value);
        record->font.setFamily(record->face);
        break;
    case FontSize: {
        const int size = decimal(value);
        // Example: size 14 gives 11 pixels, the tcSkinFont default; any size below 8 gives 5; 600
        // is capped at 512.
        record->font.setPixelSize(size < 8 ? 5 : std::min(size - 3, MaxFontPixels));
        break;
    }
    case FontBold:
        // bold and italic use flagN; angle and space are plain decimals.
        record->font.setWeight(flagN(value) ? QFont::Bold : QFont::Normal);
        break;
    case FontItalic:
        record->font.setItalic(flagN(value));
        break;
    case FontAngle:
        record->angle = decimal(value);
        break;
    default:
        record->lineSpacing = decimal(value);
        break;
    }
}

void setSettingText(tcXmlData *reader, const char *value, int which)
{
    // which is the position in settingAttrs, 0 .. 7, within the record's TextCount of 8.
    target<tcSkinSetting>(reader)->texts[which] = value;
}

void setControlText(tcXmlData *reader, const char *value, int which)
{
    // which is the position in controlAttrs, 0 .. 5, within the record's TextCount of 6.
    target<tcSkinControl>(reader)->texts[which] = value;
}

enum AccessAttr : int { AccessTabOrder, AccessLabel };

// Keyboard order and the name for screen readers, on every object element.
void setAccess(tcXmlData *reader, const char *value, int which)
{
    tcGuiObject *object = objectOf(reader);
    if (which == AccessTabOrder) {
        const int order = decimal(value);
        // Any negative order becomes -1; 0 and above are kept as given.
        object->setTabOrder(order < 0 ? -1 : order);
    } else {
        object->setLabel(tcString(value));
    }
}

void startFocusRing(tcXmlData *reader, const char *, const char **)
{
    // No table entry: every focusring element edits the one style the bench keeps, so later values
    // override earlier ones.
    reader->level() = Level{S::Definition, &benchOf(reader)->focusStyle()};
}

enum FocusRingAttr : int { RingColour, RingLine, RingRadius, RingMargin };

void setFocusRing(tcXmlData *reader, const char *value, int which)
{
    tcFocusStyle &style = *target<tcFocusStyle>(reader);
    // Sizes are kept within what a ring round a control can sensibly be.
    switch (which) {
    case RingColour:
        style.colour = colour(reader, value);
        break;
    case RingLine:
        // Example: linew="0" gives 1, radius="100" gives 64, margin="-5" gives 0.
        style.lineWidth = std::clamp(expr(reader, value), 1, 16);
        break;
    case RingRadius:
        style.radius = std::clamp(expr(reader, value), 0, 64);
        break;
    default:
        style.margin = std::clamp(expr(reader, value), 0, 32);
        break;
    }
}

void setTabObject(tcXmlData *reader, const char *value, int)
{
    // Each reference counts as a record; a refused one is dropped and the rest of the list is
    // still read.
    if (benchOf(reader)->admitRecord()) {
        target<tcSkinTabList>(reader)->objects.emplace_back(value);
    }
}

// ---- attribute tables (in the order the setters run) ---------------------------------------

// Every object element takes "taborder" and "label" (the keyboard order and the screen readers'
// name), after "inherit" and its own attributes.
constexpr Attr inheritOnly[] = {{"inherit", 0, setInherit},
                                {"taborder", AccessTabOrder, setAccess},
                                {"label", AccessLabel, setAccess},
                                {nullptr, 0, nullptr}};

// Attribute tables end with a null name; the number in each entry is the index its setter switches
// on.
constexpr Attr positionAttrs[] = {{"x", BoxX, setPosition},
                                  {"y", BoxY, setPosition},
                                  {"w", BoxW, setPosition},
                                  {"h", BoxH, setPosition},
                                  {nullptr, 0, nullptr}};

constexpr Attr textAttrs[] = {{"value", TextValue, setText}, {"x", TextX, setText},
                              {"y", TextY, setText},         {"w", TextW, setText},
                              {"h", TextH, setText},         {"color", TextColour, setText},
                              {"font", TextFont, setText},   {"align", TextAlign, setText},
                              {"dip", TextDip, setText},     {nullptr, 0, nullptr}};

constexpr Attr focusAttrs[] = {{"x", FocusX, setFocus},
                               {"y", FocusY, setFocus},
                               {"w", FocusW, setFocus},
                               {"h", FocusH, setFocus},
                               {"image", FocusImage, setFocus},
                               {"color", FocusColour, setFocus},
                               {"linew", FocusLine, setFocus},
                               {"radius", FocusRadius, setFocus},
                               {nullptr, 0, nullptr}};

// state precedes image, so the image fills the slot that state chose.
constexpr Attr bitmapAttrs[] = {
    {"state", 0, setBitmapState}, {"image", 0, setBitmapImage}, {nullptr, 0, nullptr}};

constexpr Attr buttonModeAttrs[] = {{"autorepeat", 0, setModeFlagAttr}, {nullptr, 0, nullptr}};

// type runs after inherit, so it applies on top of whatever inherit copied.
constexpr Attr knobAttrs[] = {{"inherit", 0, setInherit},
                              {"type", 0, setKnobType},
                              {"taborder", AccessTabOrder, setAccess},
                              {"label", AccessLabel, setAccess},
                              {nullptr, 0, nullptr}};

constexpr Attr knobBitmapAttrs[] = {{"kimage", KnobStrip, setKnobBitmap},
                                    {"limage", LightStrip, setKnobBitmap},
                                    {nullptr, 0, nullptr}};

constexpr Attr sliderAttrs[] = {{"inherit", 0, setInherit},
                                {"direction", 0, setSliderDirection},
                                {"taborder", AccessTabOrder, setAccess},
                                {"label", AccessLabel, setAccess},
                                {nullptr, 0, nullptr}};

constexpr Attr sliderBitmapAttrs[] = {
    {"rail", Rail, setSliderBitmap}, {"thumb", Thumb, setSliderBitmap}, {nullptr, 0, nullptr}};

constexpr Attr radioBitmapAttrs[] = {{"item", 0, setRadioBitmap}, {nullptr, 0, nullptr}};

// Radio items take no inherit; their position and text offsets are evaluated by setRadioItem.
constexpr Attr radioItemAttrs[] = {{"x", ItemX, setRadioItem},
                                   {"y", ItemY, setRadioItem},
                                   {"value", ItemValue, setRadioItem},
                                   {"color", ItemColour, setRadioItem},
                                   {"font", ItemFont, setRadioItem},
                                   {"tx", ItemTextX, setRadioItem},
                                   {"ty", ItemTextY, setRadioItem},
                                   {"align", ItemAlign, setRadioItem},
                                   {"image", ItemImage, setRadioItem},
                                   {"taborder", AccessTabOrder, setAccess},
                                   {"label", AccessLabel, setAccess},
                                   {nullptr, 0, nullptr}};

constexpr Attr comboAttrs[] = {{"inherit", 0, setInherit},
                               {"type", 0, setComboType},
                               {"taborder", AccessTabOrder, setAccess},
                               {"label", AccessLabel, setAccess},
                               {nullptr, 0, nullptr}};

constexpr Attr listboxAttrs[] = {{"inherit", 0, setInherit},
                                 {"type", 0, setListboxType},
                                 {"taborder", AccessTabOrder, setAccess},
                                 {"label", AccessLabel, setAccess},
                                 {nullptr, 0, nullptr}};

// Attribute names follow the tcListColours order, and each index selects an entry of its value
// array.
constexpr Attr listColourAttrs[] = {{"fg", tcListColours::Fg, setListColour},
                                    {"bg", tcListColours::Bg, setListColour},
                                    {"fg_list", tcListColours::FgList, setListColour},
                                    {"bg_list", tcListColours::BgList, setListColour},
                                    {"fg_select", tcListColours::FgSelect, setListColour},
                                    {"bg_select", tcListColours::BgSelect, setListColour},
                                    {"fg_hilite", tcListColours::FgHilite, setListColour},
                                    {"bg_hilite", tcListColours::BgHilite, setListColour},
                                    {"bg_rail", tcListColours::BgRail, setListColour},
                                    {nullptr, 0, nullptr}};

constexpr Attr dropAttrs[] = {
    {"rows", DropRows, setDrop}, {"font", DropFont, setDrop}, {nullptr, 0, nullptr}};

// type appears here as well as on the combo element; both reach setComboType.
constexpr Attr comboModeAttrs[] = {{"type", ComboType, setComboMode},
                                   {"reverse", ComboReverse, setComboMode},
                                   {"autoroll", ComboAutoRoll, setComboMode},
                                   {"editable", Editable, setComboMode},
                                   {"units", Units, setComboMode},
                                   {"dlgregexp", Pattern, setComboMode},
                                   {"dclickable", DoubleClickable, setComboMode},
                                   {nullptr, 0, nullptr}};

constexpr Attr listboxItemAttrs[] = {{"font", 0, setListboxItemFont}, {nullptr, 0, nullptr}};

constexpr Attr listboxModeAttrs[] = {{"type", ListboxType, setListboxMode},
                                     {"sclickable", ListboxSingleClick, setListboxMode},
                                     {nullptr, 0, nullptr}};

constexpr Attr displayTextAttrs[] = {{"font", DisplayFont, setDisplayText},
                                     {"x", DisplayX, setDisplayText},
                                     {"y", DisplayY, setDisplayText},
                                     {"align", DisplayAlign, setDisplayText},
                                     {"maxchars", DisplayChars, setDisplayText},
                                     {"pad", DisplayPad, setDisplayText},
                                     {nullptr, 0, nullptr}};

// Each index is a tcGuiDisplay colour slot; only bg, bg_error, bg_warn and frame accept
// "TRANSPARENT".
constexpr Attr displayColourAttrs[] = {{"fg", tcGuiDisplay::Fg, setDisplayColour},
                                       {"bg", tcGuiDisplay::Bg, setDisplayColour},
                                       {"fg_error", tcGuiDisplay::FgError, setDisplayColour},
                                       {"bg_error", tcGuiDisplay::BgError, setDisplayColour},
                                       {"fg_warn", tcGuiDisplay::FgWarn, setDisplayColour},
                                       {"bg_warn", tcGuiDisplay::BgWarn, setDisplayColour},
                                       {"frame", tcGuiDisplay::FrameColour, setDisplayColour},
                                       {"fg_pending", tcGuiDisplay::FgPending, setDisplayColour},
                                       {"bg_pending", tcGuiDisplay::BgPending, setDisplayColour},
                                       {nullptr, 0, nullptr}};

constexpr Attr displayModeAttrs[] = {{"marquee", DisplayMarquee, setDisplayMode},
                                     {"editable", Editable, setDisplayMode},
                                     {"units", Units, setDisplayMode},
                                     {"dlgregexp", Pattern, setDisplayMode},
                                     {"dclickable", DoubleClickable, setDisplayMode},
                                     {nullptr, 0, nullptr}};

// These fill the bench's pending bar position, not the meter; endBarPosition applies them when the
// element closes.
constexpr Attr barPositionAttrs[] = {
    {"ch", BarChannel, setBarPosition}, {"x", BarX, setBarPosition},
    {"y", BarY, setBarPosition},        {"ovrx", LampX, setBarPosition},
    {"ovry", LampY, setBarPosition},    {nullptr, 0, nullptr}};

constexpr Attr meterTextAttrs[] = {{"x", MeterTextX, setMeterText},
                                   {"y", MeterTextY, setMeterText},
                                   {"color", MeterTextColour, setMeterText},
                                   {nullptr, 0, nullptr}};

constexpr Attr meterBitmapAttrs[] = {{"bg", MeterBg, setMeterBitmap},
                                     {"bar", MeterBar, setMeterBitmap},
                                     {"ovr", MeterOverload, setMeterBitmap},
                                     {nullptr, 0, nullptr}};

// Every entry goes through setMeterType; channels may report an error while the others never do.
constexpr Attr meterTypeAttrs[] = {
    {"style", MeterStyle, setMeterType},       {"clip", MeterClip, setMeterType},
    {"vertical", MeterVertical, setMeterType}, {"ticks", MeterTicks, setMeterType},
    {"channels", MeterChannels, setMeterType}, {nullptr, 0, nullptr}};

// Graphs take no inherit; ap_graph adds only a corner radius to the access attributes.
constexpr Attr apGraphAttrs[] = {{"radius", 0, setGraphRadius},
                                 {"taborder", AccessTabOrder, setAccess},
                                 {"label", AccessLabel, setAccess},
                                 {nullptr, 0, nullptr}};

constexpr Attr dynGraphAttrs[] = {{"taborder", AccessTabOrder, setAccess},
                                  {"label", AccessLabel, setAccess},
                                  {nullptr, 0, nullptr}};

constexpr Attr grHistoryAttrs[] = {{"taborder", AccessTabOrder, setAccess},
                                   {"label", AccessLabel, setAccess},
                                   {"seconds", HistorySeconds, setHistory},
                                   {"perchannel", HistoryPerChannel, setHistory},
                                   {nullptr, 0, nullptr}};

constexpr Attr focusRingAttrs[] = {{"color", RingColour, setFocusRing},
                                   {"linew", RingLine, setFocusRing},
                                   {"radius", RingRadius, setFocusRing},
                                   {"margin", RingMargin, setFocusRing},
                                   {nullptr, 0, nullptr}};

constexpr Attr graphGutterAttrs[] = {{"left", tcGuiGraph::GutterLeft, setGraphGutter},
                                     {"right", tcGuiGraph::GutterRight, setGraphGutter},
                                     {"top", tcGuiGraph::GutterTop, setGraphGutter},
                                     {"bottom", tcGuiGraph::GutterBottom, setGraphGutter},
                                     {nullptr, 0, nullptr}};

constexpr Attr apGraphColourAttrs[] = {{"plot_bg", tcGuiGraph::PlotBg, setGraphColour},
                                       {"gutter_fg", tcGuiGraph::GutterFg, setGraphColour},
                                       {"gutter_bg", tcGuiGraph::GutterBg, setGraphColour},
                                       {"axis_major", tcGuiGraph::AxisMajor, setGraphColour},
                                       {"axis_minor", tcGuiGraph::AxisMinor, setGraphColour},
                                       {"audio", tcGuiApGraph::Audio, setGraphColour},
                                       {nullptr, 0, nullptr}};

// curve_2 .. curve_5 are Curve1 plus 1 .. 4, so the five curve slots must stay consecutive in
// tcGuiDynGraph.
constexpr Attr dynGraphColourAttrs[] = {{"plot_bg", tcGuiGraph::PlotBg, setGraphColour},
                                        {"gutter_fg", tcGuiGraph::GutterFg, setGraphColour},
                                        {"gutter_bg", tcGuiGraph::GutterBg, setGraphColour},
                                        {"axis_major", tcGuiGraph::AxisMajor, setGraphColour},
                                        {"axis_minor", tcGuiGraph::AxisMinor, setGraphColour},
                                        {"curve_1", tcGuiDynGraph::Curve1, setGraphColour},
                                        {"curve_2", tcGuiDynGraph::Curve1 + 1, setGraphColour},
                                        {"curve_3", tcGuiDynGraph::Curve1 + 2, setGraphColour},
                                        {"curve_4", tcGuiDynGraph::Curve1 + 3, setGraphColour},
                                        {"curve_5", tcGuiDynGraph::Curve1 + 4, setGraphColour},
                                        {"point", tcGuiDynGraph::Point, setGraphColour},
                                        {nullptr, 0, nullptr}};

constexpr Attr grHistoryColourAttrs[] = {
    {"plot_bg", tcGuiGraph::PlotBg, setGraphColour},
    {"gutter_fg", tcGuiGraph::GutterFg, setGraphColour},
    {"gutter_bg", tcGuiGraph::GutterBg, setGraphColour},
    {"axis_major", tcGuiGraph::AxisMajor, setGraphColour},
    {"axis_minor", tcGuiGraph::AxisMinor, setGraphColour},
    {"exp", tcGuiGrHistory::ExpanderColour, setGraphColour},
    {"dees", tcGuiGrHistory::DeesserColour, setGraphColour},
    {"comp", tcGuiGrHistory::CompressorColour, setGraphColour},
    {"level", tcGuiGrHistory::LevelColour, setGraphColour},
    {nullptr, 0, nullptr}};

// Frames take inherit but not taborder or label.
constexpr Attr frameAttrs[] = {{"inherit", 0, setInherit},
                               {"color", FrameColour, setFrame},
                               {"fill", FrameFill, setFrame},
                               {"radius", FrameRadius, setFrame},
                               {"border", FrameBorder, setFrame},
                               {"vgrad", FrameVGrad, setFrame},
                               {"hgrad", FrameHGrad, setFrame},
                               {"image", FrameImage, setFrame},
                               {nullptr, 0, nullptr}};

constexpr Attr imageAttrs[] = {{"file", ImageFile, setImage},
                               {"sections", ImageSections, setImage},
                               {"trans", ImageTrans, setImage},
                               {"direction", ImageDirection, setImage},
                               {nullptr, 0, nullptr}};

// Two names for the same setter, so either spelling sets the colour.
constexpr Attr colourAttrs[] = {
    {"rgb", 0, setColourValue}, {"rgba", 0, setColourValue}, {nullptr, 0, nullptr}};

constexpr Attr gradientAttrs[] = {{"stops", 0, setGradientStops}, {nullptr, 0, nullptr}};

constexpr Attr offsetAttrs[] = {{"value", 0, setOffsetValue}, {nullptr, 0, nullptr}};

constexpr Attr regionAttrs[] = {{"x", BoxX, setRegion},
                                {"y", BoxY, setRegion},
                                {"w", BoxW, setRegion},
                                {"h", BoxH, setRegion},
                                {nullptr, 0, nullptr}};

constexpr Attr fontAttrs[] = {{"face", FontFace, setFontAttr},
                              {"size", FontSize, setFontAttr},
                              {"bold", FontBold, setFontAttr},
                              {"italic", FontItalic, setFontAttr},
                              {"angle", FontAngle, setFontAttr},
                              {"space", FontSpace, setFontAttr},
                              {nullptr, 0, nullptr}};

// Each index is a position in tcSkinSetting::texts; the texts are stored as written, not
// evaluated.
constexpr Attr settingAttrs[] = {
    {"id", 0, setSettingText},  {"str", 1, setSettingText},     {"min", 2, setSettingText},
    {"max", 3, setSettingText}, {"default", 4, setSettingText}, {"step", 5, setSettingText},
    {"fmt", 6, setSettingText}, {"type", 7, setSettingText},    {nullptr, 0, nullptr}};

constexpr Attr controlAttrs[] = {{"id", 0, setControlText},      {"display_id", 1, setControlText},
                                 {"setting", 2, setControlText}, {"units", 3, setControlText},
                                 {"type", 4, setControlText},    {"page", 5, setControlText},
                                 {nullptr, 0, nullptr}};

// Each "object" element adds one name, taken as written, to the open tab list.
constexpr Attr tabObjectAttrs[] = {{"ref", 0, setTabObject}, {nullptr, 0, nullptr}};

// ---- element lists per state ---------------------------------------------------------------

constexpr auto same = &tcXmlData::sameObject;

// Only "skin" is accepted at the top of the document.
constexpr Element documentElements[] = {{"skin", nullptr, startSkin}, {nullptr, nullptr, nullptr}};

// Directly inside "skin" and inside "container".
constexpr Element bodyElements[] = {{"container", nullptr, startContainer},
                                    {"color", colourAttrs, startColour},
                                    {"gradient", gradientAttrs, startGradient},
                                    {"offset", offsetAttrs, startOffset},
                                    {"region", regionAttrs, startRegion},
                                    {"font", fontAttrs, startFont},
                                    {"image", imageAttrs, startImage},
                                    {"frame", frameAttrs, startFrame},
                                    {"label", inheritOnly, startLabel},
                                    {"button", inheritOnly, startButton},
                                    {"navbutton", inheritOnly, startNavButton},
                                    {"combo", comboAttrs, startCombo},
                                    {"listbox", listboxAttrs, startListbox},
                                    {"lamp", inheritOnly, startLamp},
                                    {"checkbox", inheritOnly, startCheckBox},
                                    {"display", inheritOnly, startDisplay},
                                    {"knob", knobAttrs, startKnob},
                                    {"navknob", knobAttrs, startNavKnob},
                                    {"navknombo", knobAttrs, startNavKnombo},
                                    {"slider", sliderAttrs, startSlider},
                                    {"radiogroup", inheritOnly, startRadioGroup},
                                    {"meter", inheritOnly, startMeter},
                                    {"ap_graph", apGraphAttrs, startApGraph},
                                    {"dyngraph", dynGraphAttrs, startDynGraph},
                                    {"grhistory", grHistoryAttrs, startGrHistory},
                                    {"setting", settingAttrs, startSetting},
                                    {"control_knob", controlAttrs, startControlKnob},
                                    {"control_cbox", controlAttrs, startControlCheckBox},
                                    {"control_combo", controlAttrs, startControlCombo},
                                    {"tablist", nullptr, startTabList},
                                    {"focusring", focusRingAttrs, startFocusRing},
                                    {nullptr, nullptr, nullptr}};

// Element lists pair a name with its attribute table and start action and end with a null name;
// container and tablist give a null table and take no attributes through it.
constexpr Element imageElements[] = {{"position", positionAttrs, same},
                                     {nullptr, nullptr, nullptr}};

constexpr Element frameElements[] = {{"position", positionAttrs, same},
                                     {"frame", frameAttrs, startFrame},
                                     {"label", inheritOnly, startLabel},
                                     {nullptr, nullptr, nullptr}};

constexpr Element labelElements[] = {
    {"position", positionAttrs, same},  {"text", textAttrs, same},
    {"focus", focusAttrs, same},        {"frame", frameAttrs, startFrame},
    {"label", inheritOnly, startLabel}, {nullptr, nullptr, nullptr}};

// bitmap uses startBitmap, which resets the image slot; knobs and sliders bind bitmap to
// sameObject and name their pictures by attribute instead.
constexpr Element buttonElements[] = {
    {"position", positionAttrs, same},    {"text", textAttrs, same},
    {"bitmap", bitmapAttrs, startBitmap}, {"focus", focusAttrs, same},
    {"mode", buttonModeAttrs, same},      {nullptr, nullptr, nullptr}};

// Navigation buttons, lamps and check boxes.
constexpr Element switchElements[] = {{"position", positionAttrs, same},
                                      {"text", textAttrs, same},
                                      {"bitmap", bitmapAttrs, startBitmap},
                                      {"focus", focusAttrs, same},
                                      {nullptr, nullptr, nullptr}};

constexpr Element comboElements[] = {
    {"position", positionAttrs, same},    {"text", textAttrs, same},
    {"bitmap", bitmapAttrs, startBitmap}, {"focus", focusAttrs, same},
    {"color", listColourAttrs, same},     {"drop", dropAttrs, same},
    {"mode", comboModeAttrs, same},       {nullptr, nullptr, nullptr}};

constexpr Element listboxElements[] = {
    {"position", positionAttrs, same},    {"text", textAttrs, same},
    {"bitmap", bitmapAttrs, startBitmap}, {"focus", focusAttrs, same},
    {"item", listboxItemAttrs, same},     {"color", listColourAttrs, same},
    {"mode", listboxModeAttrs, same},     {nullptr, nullptr, nullptr}};

constexpr Element displayElements[] = {{"position", positionAttrs, same},
                                       {"text", displayTextAttrs, same},
                                       {"color", displayColourAttrs, same},
                                       {"mode", displayModeAttrs, same},
                                       {nullptr, nullptr, nullptr}};

// Knobs, navigation knobs and knob-combos.
constexpr Element knobElements[] = {{"position", positionAttrs, same},
                                    {"text", textAttrs, same},
                                    {"bitmap", knobBitmapAttrs, same},
                                    {"focus", focusAttrs, same},
                                    {nullptr, nullptr, nullptr}};

constexpr Element sliderElements[] = {{"position", positionAttrs, same},
                                      {"text", textAttrs, same},
                                      {"bitmap", sliderBitmapAttrs, same},
                                      {"focus", focusAttrs, same},
                                      {nullptr, nullptr, nullptr}};

// item opens a radio item object; a frame or label nested here can become the group's decoration
// through decoratedOwner.
constexpr Element radioGroupElements[] = {
    {"position", positionAttrs, same},        {"text", textAttrs, same},
    {"bitmap", radioBitmapAttrs, same},       {"focus", focusAttrs, same},
    {"item", radioItemAttrs, startRadioItem}, {"frame", frameAttrs, startFrame},
    {"label", inheritOnly, startLabel},       {nullptr, nullptr, nullptr}};

// barpos opens its own state so that endBarPosition can apply the values collected for it.
constexpr Element meterElements[] = {{"position", positionAttrs, same},
                                     {"focus", focusAttrs, same},
                                     {"barpos", barPositionAttrs, startBarPosition},
                                     {"text", meterTextAttrs, same},
                                     {"bitmap", meterBitmapAttrs, same},
                                     {"type", meterTypeAttrs, same},
                                     {nullptr, nullptr, nullptr}};

constexpr Element apGraphElements[] = {{"position", positionAttrs, same},
                                       {"color", apGraphColourAttrs, same},
                                       {"gutters", graphGutterAttrs, same},
                                       {nullptr, nullptr, nullptr}};

constexpr Element dynGraphElements[] = {{"position", positionAttrs, same},
                                        {"color", dynGraphColourAttrs, same},
                                        {"gutters", graphGutterAttrs, same},
                                        {nullptr, nullptr, nullptr}};

constexpr Element grHistoryElements[] = {{"position", positionAttrs, same},
                                         {"color", grHistoryColourAttrs, same},
                                         {"gutters", graphGutterAttrs, same},
                                         {nullptr, nullptr, nullptr}};

constexpr Element tabListElements[] = {{"object", tabObjectAttrs, same},
                                       {nullptr, nullptr, nullptr}};

// Each state names its allowed elements and the end action run when its element closes; the list
// ends at state -1. Skin and Container share bodyElements, but only Container has an end action,
// which closes a bench container.
constexpr StateEntry states[] = {
    {S::Document, documentElements, nullptr},
    {S::Skin, bodyElements, nullptr},
    {S::Container, bodyElements, endContainer},
    {S::ImageState, imageElements, nullptr},
    {S::FrameState, frameElements, endFrame},
    {S::LabelState, labelElements, endLabel},
    {S::ButtonState, buttonElements, nullptr},
    {S::NavButtonState, switchElements, nullptr},
    {S::ComboState, comboElements, nullptr},
    {S::ListboxState, listboxElements, nullptr},
    {S::LampState, switchElements, nullptr},
    {S::CheckBoxState, switchElements, nullptr},
    {S::DisplayState, displayElements, nullptr},
    {S::KnobState, knobElements, nullptr},
    {S::SliderState, sliderElements, nullptr},
    {S::RadioGroupState, radioGroupElements, endRadioGroup},
    {S::MeterState, meterElements, nullptr},
    {S::ApGraphState, apGraphElements, nullptr},
    {S::DynGraphState, dynGraphElements, nullptr},
    {S::GrHistoryState, grHistoryElements, nullptr},
    {S::TabList, tabListElements, nullptr},
    {S::BarPosition, nullptr, endBarPosition},
    {-1, nullptr, nullptr},
};

} // namespace

const tcXmlData::StateEntry *tcSkinVocabulary::table()
{
    // states has static storage, so the pointer stays valid for the life of the program.
    return states;
}
