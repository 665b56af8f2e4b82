/*
 * Reads a skin folder's "skin.xml" into the bench and answers the reader's questions while it
 * parses. load() clears every table, adds the two built-in fonts, parses, points the default and
 * mono fonts at the first two font entries, sets the picture folders, post-loads every object and
 * rejects the skin when its pictures exceed the budget. During the parse the reader calls
 * createObject, admitRecord, composeName and the evaluate and resolve helpers, which look names up
 * in the definition tables filled by earlier elements. The object and record caps abort the parse
 * once; after that, further calls fail without a message.
 */
#include "tcBenchMaster.h"

#include "tcGuiApGraph.h"
#include "tcGuiButton.h"
#include "tcGuiCheckBox.h"
#include "tcGuiCombo.h"
#include "tcGuiDisplay.h"
#include "tcGuiDynGraph.h"
#include "tcGuiGrHistory.h"
#include "tcGuiFrame.h"
#include "tcGuiImage.h"
#include "tcGuiKnob.h"
#include "tcGuiLabel.h"
#include "tcGuiLamp.h"
#include "tcGuiListbox.h"
#include "tcGuiMeter.h"
#include "tcGuiNavButton.h"
#include "tcGuiNavKnob.h"
#include "tcGuiNavKnombo.h"
#include "tcGuiRadioGroup.h"
#include "tcGuiRadioItem.h"
#include "tcGuiSlider.h"
#include "tcSkinVocabulary.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <string>

namespace {
// Only ASCII letters start an offset name in an expression; a digit first is read as a number.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Space, tab, '+', '-' and the terminator end a name, so digits inside a name such as "a1" belong
// to it.
bool endsName(char c)
{
    return c == '\0' || c == ' ' || c == '\t' || c == '+' || c == '-';
}

// Keeps running sums far from overflow; the result is cut to the expression range anyway.
long long bounded(long long value)
{
    // The bound is 2^40, far above ExprLimit, so clamping here never changes a result that stays
    // within ExprLimit.
    constexpr long long limit = 1LL << 40;
    return std::clamp(value, -limit, limit);
}
} // namespace

tcBenchMaster::tcBenchMaster() = default;

tcBenchMaster::tcBenchMaster(const QString &skinFolder)
    : tcBench(skinFolder.isEmpty() ? QString()
                                   : QDir(skinFolder).absoluteFilePath(QStringLiteral("skin.xml")))
{}

// The base class is destroyed after this class's members, the font tables among them, so its
// objects are cleared here while the fonts still exist.
tcBenchMaster::~tcBenchMaster()
{
    // Objects refer to the font records; they go first.
    tcBench::clear();
}

const tcXmlData::StateEntry *tcBenchMaster::stateTable() const
{
    return tcSkinVocabulary::table();
}

void tcBenchMaster::clear()
{
    tcBench::clear();
    // These point into tables and objects that are emptied here and in resetTables, so they must
    // not outlive them.
    m_radioGroup = nullptr;
    m_defaultFont = nullptr;
    m_monoFont = nullptr;
    resetTables();
}

void tcBenchMaster::resetTables()
{
    m_colours.clear();
    m_gradients.clear();
    m_fonts.clear();
    m_offsets.clear();
    m_regions.clear();
    m_settings.clear();
    for (auto &table : m_controls) {
        table.clear();
    }
    // Resetting the counters means generated names start again at "anonymous_1" on every load.
    m_anonymous = 0;
    m_records = 0;
}

void tcBenchMaster::createBuiltInFonts()
{
    struct BuiltIn
    {
        const char *name;
        const char *face;
        int pixelSize;
        int lineSpacing;
    };
    // The order is fixed: load() takes entry 0 as the default font and entry 1 as the mono font.
    static const BuiltIn builtIns[] = {{"KWGUI_HFONT", "Lato", 11, 11},
                                       {"KWGUI_MONOFONT", "SourceCodePro", 12, 11}};
    for (const BuiltIn &builtIn : builtIns) {
        tcSkinFont *font = m_fonts.add(builtIn.name);
        font->face = QString::fromLatin1(builtIn.face);
        font->font.setFamily(font->face);
        font->font.setPixelSize(builtIn.pixelSize);
        font->lineSpacing = builtIn.lineSpacing;
    }
}

int tcBenchMaster::load()
{
    clear();
    // The built-ins are added before parsing, so the skin can refer to them by name and its own
    // fonts follow them in the table.
    createBuiltInFonts();
    // A bench without a skin path skips parsing and keeps only the built-in fonts.
    if (!path().isEmpty()) {
        message("Opening skin file");
        if (parse(path()) == -1) {
            message("ERROR: Loading the skin file");
            return -1;
        }
    }
    m_defaultFont = &m_fonts.at(0);
    m_monoFont = &m_fonts.at(1);
    if (!path().isEmpty()) {
        // The folders are set before post-loading, so objects that read pictures there find the
        // skin's and the shared images.
        pictures().setFolders({skinFolder(), sharedImageFolder()});
    }
    for (const auto &object : objects()) {
        object->postLoad();
    }
    // The budget is checked only after every object has post-loaded.
    if (pictures().overBudget()) {
        message("ERROR: The skin's images need more than %lld pixels; the skin is not loaded.",
                static_cast<long long>(pictures().budget()));
        return -1;
    }
    return 0;
}

tcGuiObject *tcBenchMaster::addObject(std::unique_ptr<tcGuiObject> object)
{
    tcGuiObject *added = tcBench::addObject(std::move(object));
    if (added) {
        // The name is added to the current container only when the base class registered the
        // object.
        addContainerMember(added->name());
    }
    return added;
}

const tcSkinFont *tcBenchMaster::findFont(const char *name) const
{
    return name ? m_fonts.find(std::string_view(name)) : nullptr;
}

QString tcBenchMaster::skinFolder() const
{
    return path().isEmpty() ? QString() : QFileInfo(path()).absolutePath();
}

tcGuiImage *tcBenchMaster::findOrCreateImage(std::string_view name)
{
    tcGuiObject *object = findObject(name);
    if (!object) {
        // An image named before its own element is created empty and filled in when that element
        // is read.
        object = createObject(tcGuiKind::Image, tcString(name.data(), int(name.size())));
        if (!object) {
            return nullptr;
        }
    } else if (object->kind() != tcGuiKind::Image) {
        message("ERROR: \"%s\" is not an image, on line %d of the skin file.",
                object->name().text(), currentLine());
        return nullptr;
    }
    auto *image = static_cast<tcGuiImage *>(object);
    // The image is marked as referenced, whether it was found or just created.
    image->setReferenced(true);
    return image;
}

int tcBenchMaster::offsetValue(const char *name, int length)
{
    if (const tcSkinOffset *offset = m_offsets.find(std::string_view(name, size_t(length)))) {
        return offset->value;
    }
    message("ERROR: Could not find a definition for offset \"%s\" on line %d of the skin file.",
            tcString(name, length).text(), currentLine());
    // A missing offset counts as 0, so the expression still evaluates after the error.
    return 0;
}

int tcBenchMaster::evaluate(const char *text, bool wholeNameShortcut)
{
    if (!text || !*text) {
        return 0;
    }
    if (wholeNameShortcut) {
        // The whole text is tried as one offset name first, so a name containing '+', '-' or a
        // space still resolves.
        if (const tcSkinOffset *offset = m_offsets.find(std::string_view(text))) {
            return offset->value;
        }
    }
    // Numbers build up in pending and are added to total with the current sign when an operator, a
    // blank or the end follows. For example, with offset "x" at 5, "x+12-3" adds 5, sets sign to
    // +, adds 12 when '-' is read, then subtracts 3 at the end, giving 14.
    long long total = 0;
    long long pending = 0;
    int sign = 1;
    const char *p = text;
    while (*p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            pending = bounded(pending * 10 + (c - '0'));
            ++p;
        } else if (isLetter(c)) {
            const char *start = p;
            while (!endsName(*p)) {
                ++p;
            }
            total = bounded(total + sign * (long long)offsetValue(start, int(p - start)));
            pending = 0;
            // The operator after a name sets the sign for the next term, and the loop steps past
            // it; after a blank, the previous sign stays.
            if (*p == '+' || *p == '-') {
                sign = *p == '+' ? 1 : -1;
            }
            if (*p) {
                ++p;
            }
        } else if (c == '+' || c == '-') {
            total = bounded(total + sign * pending);
            pending = 0;
            sign = c == '+' ? 1 : -1;
            ++p;
        } else if (c == ' ' || c == '\t') {
            total = bounded(total + sign * pending);
            pending = 0;
            ++p;
        } else {
            // Any other character is skipped without ending the pending number.
            ++p;
        }
    }
    total = bounded(total + sign * pending);
    // The result is cut to ±ExprLimit before it is narrowed to int.
    return int(std::clamp<long long>(total, -ExprLimit, ExprLimit));
}

QRgb tcBenchMaster::resolveColour(const char *text) const
{
    // Empty or missing text gives a fixed colour without a lookup; otherwise a named colour wins
    // over reading the text as hex.
    if (!text || !*text) {
        return 0xFF000000;
    }
    if (const tcSkinColour *colour = m_colours.find(std::string_view(text))) {
        return colour->value;
    }
    return tcHexColour(text);
}

tcString tcBenchMaster::resolveGradient(const char *text) const
{
    // A name that is not a defined gradient is returned as the stops text itself.
    if (const tcSkinGradient *gradient = m_gradients.find(std::string_view(text))) {
        return gradient->stops;
    }
    return tcString(text);
}

QString tcBenchMaster::sharedImageFolder() const
{
    return QDir::cleanPath(QDir(skinFolder()).absoluteFilePath(QStringLiteral("../../skin_images")));
}

QString tcBenchMaster::resolveImagePath(const char *name) const
{
    const QString file = QString::fromUtf8(name);
    const QString inSkin = QDir(skinFolder()).absoluteFilePath(file);
    if (QFileInfo(inSkin).isFile()) {
        return inSkin;
    }
    const QString shared = QDir(sharedImageFolder()).absoluteFilePath(file);
    if (QFileInfo(shared).isFile()) {
        return QDir::cleanPath(shared);
    }
    // When the file is in neither folder, the skin-folder path is returned, so a later failure
    // names that path.
    return inSkin;
}

tcString tcBenchMaster::generatedName()
{
    tcString name;
    name.format("anonymous_%d", ++m_anonymous);
    return name;
}

tcString tcBenchMaster::composeName(const char *id)
{
    // Every object name carries the current container prefix; without an id, a counter-based name
    // makes it unique within the load.
    tcString name = containerPrefix();
    if (id) {
        name += id;
    } else {
        name += generatedName();
    }
    return name;
}

bool tcBenchMaster::admitRecord()
{
    // The error is reported and the parse aborted on the first refusal only; later calls just
    // return false.
    if (m_records >= MaxRecords) {
        if (!parseAborted()) {
            message("ERROR: More than %d records in the skin file, on line %d; the skin is not "
                    "loaded.",
                    MaxRecords, currentLine());
            abortParse();
        }
        return false;
    }
    ++m_records;
    return true;
}

tcGuiObject *tcBenchMaster::createObject(tcGuiKind kind, const tcString &name)
{
    // The cap is checked before constructing, so no object is built once MaxObjects exist.
    if (int(objects().size()) >= MaxObjects) {
        if (!parseAborted()) {
            message("ERROR: More than %d objects in the skin file, on line %d; the skin is not "
                    "loaded.",
                    MaxObjects, currentLine());
            abortParse();
        }
        return nullptr;
    }
    std::unique_ptr<tcGuiObject> object;
    switch (kind) {
    case tcGuiKind::Label:
        object = std::make_unique<tcGuiLabel>(this, name);
        break;
    case tcGuiKind::Frame:
        object = std::make_unique<tcGuiFrame>(this, name);
        break;
    case tcGuiKind::Image:
        object = std::make_unique<tcGuiImage>(this, name);
        break;
    case tcGuiKind::Button:
        object = std::make_unique<tcGuiButton>(this, name);
        break;
    case tcGuiKind::Lamp:
        object = std::make_unique<tcGuiLamp>(this, name);
        break;
    case tcGuiKind::CheckBox:
        object = std::make_unique<tcGuiCheckBox>(this, name);
        break;
    case tcGuiKind::Display:
        object = std::make_unique<tcGuiDisplay>(this, name);
        break;
    case tcGuiKind::Knob:
        object = std::make_unique<tcGuiKnob>(this, name);
        break;
    case tcGuiKind::Slider:
        object = std::make_unique<tcGuiSlider>(this, name);
        break;
    case tcGuiKind::Combo:
        object = std::make_unique<tcGuiCombo>(this, name);
        break;
    case tcGuiKind::Listbox:
        object = std::make_unique<tcGuiListbox>(this, name);
        break;
    case tcGuiKind::RadioGroup:
        object = std::make_unique<tcGuiRadioGroup>(this, name);
        break;
    case tcGuiKind::RadioItem:
        object = std::make_unique<tcGuiRadioItem>(this, name);
        break;
    case tcGuiKind::Meter:
        object = std::make_unique<tcGuiMeter>(this, name);
        break;
    case tcGuiKind::ApGraph:
        object = std::make_unique<tcGuiApGraph>(this, name);
        break;
    case tcGuiKind::DynGraph:
        object = std::make_unique<tcGuiDynGraph>(this, name);
        break;
    case tcGuiKind::GrHistory:
        object = std::make_unique<tcGuiGrHistory>(this, name);
        break;
    case tcGuiKind::NavButton:
        object = std::make_unique<tcGuiNavButton>(this, name);
        break;
    case tcGuiKind::NavKnob:
        object = std::make_unique<tcGuiNavKnob>(this, name);
        break;
    case tcGuiKind::NavKnombo:
        object = std::make_unique<tcGuiNavKnombo>(this, name);
        break;
    }
    // Registration goes through this class's addObject override, which also enters the name in the
    // current container.
    return addObject(std::move(object));
}
