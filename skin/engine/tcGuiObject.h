#pragma once

#include "tcBenchObserver.h"
#include "tcString.h"

#include <QAccessible>
#include <QRect>
#include <QRgb>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class QWidget;
class tcAccessSource;
class tcBench;
class tcGuiFrame;
class tcGuiImage;
class tcGuiLabel;
class tcValueControl;
struct tcSkinFont;

// Kind codes of the skin objects; lookups by kind and the binding code compare them.
enum class tcGuiKind : int {
    Label = 3,
    Frame = 4,
    Image = 5,
    Button = 6,
    Lamp = 7,
    CheckBox = 8,
    Display = 9,
    Knob = 10,
    Slider = 11,
    Combo = 12,
    Listbox = 13,
    RadioGroup = 14,
    RadioItem = 15,
    Meter = 16,
    ApGraph = 17,
    DynGraph = 18,
    NavButton = 19,
    NavKnob = 20,
    NavKnombo = 21,
    GrHistory = 22,
};

// Modifier bits handed to drag, hover and wheel.
enum : int { ModShift = 1, ModControl = 2 };

// Notifications from skin objects to their owners: plain functions called with the owner and the
// control id, then the kind's arguments. An empty slot calls nothing.
using tcClickedFn = void (*)(void *owner, int id);
using tcValueFn = void (*)(void *owner, int id, int value);
using tcSwitchFn = void (*)(void *owner, int id, bool on);
using tcTextFn = void (*)(void *owner, int id, const tcString &text);
using tcItemSwitchFn = void (*)(void *owner, int id, int index, bool on);

// Caption alignment flags (the toolkit's values) and the flags added when lines are drawn one by
// one.
enum : int {
    AlignLeftFlag = 1,
    AlignRightFlag = 2,
    AlignHCentreFlag = 4,
    AlignTopFlag = 32,
    AlignBottomFlag = 64,
    AlignVCentreFlag = 128,
    TextSingleLineFlag = 256,
    TextNoClipFlag = 512,
};

struct tcFocusMark
{
    bool enabled = false;
    bool marked = false; // the object is the current one of its group
    int x = 0;
    int y = 0;
    int width = 10;
    int height = 10;
    bool widthGiven = false;
    bool heightGiven = false;
    tcGuiImage *image = nullptr;
    QRgb colour = 0xFFC0C0C0;
    int lineWidth = 2;
    int radius = 4;
};

// One paint of the bench, or of an object painted on its own. Decorations can be shared and
// nested without limit by "inherit", so everything drawn as a decoration within one pass comes
// out of one budget, and decorations nest only so deep.
class tcDecorationPass
{
public:
    static constexpr int MaxDepth = 16;
    static constexpr int MaxPerPaint = 20000;

    tcDecorationPass();
    tcDecorationPass(const tcDecorationPass &) = delete;
    tcDecorationPass &operator=(const tcDecorationPass &) = delete;
    ~tcDecorationPass();
};

// A visible element of a skin. Objects are not toolkit widgets: the host widget paints them and
// feeds them the mouse through the bench that owns them. Coordinates are pixels of the unscaled
// skin.
class tcGuiObject
{
public:
    tcGuiObject(tcBench *bench, const tcString &name, tcGuiKind kind);
    tcGuiObject(const tcGuiObject &) = delete;
    tcGuiObject &operator=(const tcGuiObject &) = delete;
    virtual ~tcGuiObject();

    // A new object of the same class and name with the same appearance; none in the base.
    virtual std::unique_ptr<tcGuiObject> clone(tcBench *bench) const;
    virtual tcGuiObject *parentObject() const;
    virtual int parentKind() const;
    virtual QWidget *hostWidget() const;
    virtual void postLoad();
    virtual void show(bool on);
    virtual void hide();
    virtual void setCaption(const tcString &text);
    virtual void setImageIndex(int n);
    virtual void setImage(tcGuiImage *image);
    virtual void setX(int n);
    virtual void setY(int n);
    virtual void setHeight(int n);
    virtual void setWidth(int n);
    virtual void setCaptionX(int n);
    virtual void setCaptionY(int n);
    virtual void setCaptionWidth(int n);
    virtual void setCaptionHeight(int n);
    virtual bool contains(int x, int y) const;
    // Asked of every object for every area repainted (some hundred times per meter block):
    // inline and without calls.
    bool intersects(const QRect &rect) const
    {
        return m_visible && (overlaps(m_objectRect, rect) || overlaps(m_captionRect, rect));
    }
    virtual bool pressLeft(int x, int y);
    virtual void release(int x, int y);
    virtual bool pressRight(int x, int y);
    virtual void releaseRight(int x, int y);
    virtual void drag(int x, int y, int modifiers);
    virtual void hover(int x, int y, int modifiers);
    virtual void wheel(int steps, int modifiers);
    virtual void doubleClick(int x, int y);
    virtual bool takesLeft() const;
    virtual bool takesRight() const;
    virtual bool takesWheel() const;
    virtual bool takesDoubleClick() const;
    virtual bool tracksHover() const;
    virtual bool singleClickSelects() const;
    virtual int minimum() const;
    virtual int maximum() const;
    virtual void setModeFlag(bool on);
    virtual void tick();
    // True while the object has timed work for its ticks (a held auto-repeat button, a scrolling
    // text, ...). An object that starts such work calls requestAnimation().
    virtual bool animating() const;
    virtual bool isMarked() const;
    virtual void setMarked(bool on);
    virtual bool isNavigable() const;
    virtual void navStep(int steps);
    virtual void setCoarse(bool on);
    // Keyboard steps for the focused control, or the control under the pointer when nothing has
    // the focus (arrow keys, Page Up and Down); the base takes them as wheel steps when the kind
    // takes the wheel.
    virtual bool takesKeySteps() const;
    virtual void keyStep(int steps, int modifiers);
    // Keys for the focused object. Space or Enter: a button is pressed, a switch toggled, an item
    // chosen; Home and End: a value goes to its minimum or maximum. True when the key did that.
    // Each acts as the pointer would, so it tells the owner exactly what a click or a drag would.
    virtual bool keyActivate();
    virtual bool keyHomeEnd(bool end);
    // Opens the typing box with the characters typed so far; false when the object has none.
    virtual bool openEditor(const QString &typed);
    // Whether the kind takes the keyboard focus (the binder may decide otherwise).
    virtual bool takesFocus() const;
    // What a screen reader is told the object is.
    virtual QAccessible::Role accessRole() const;
    // The kind's own value for a screen reader when its binder says nothing: the position of a
    // value control. False for kinds without one.
    virtual bool ownValue(int &value, int &minimum, int &maximum) const;
    // Moves a value control to a position as a drag would: the owner is told when it changed.
    virtual void moveTo(int position);
    // The range, position and move report of a knob, slider or knob-combo; none for other kinds.
    virtual tcValueControl *valueControl() { return nullptr; }
    const tcValueControl *valueControl() const
    {
        return const_cast<tcGuiObject *>(this)->valueControl();
    }
    // 1 checked, 0 not checked, -1 for kinds that cannot be checked.
    virtual int checkState() const;
    virtual void paint(QPainter &painter);
    virtual void measureCaption(int alignment);
    virtual void drawCaption(QPainter &painter, int alignment, int dip, int dx, int dy);
    virtual void drawFocusMark(QPainter &painter);
    virtual void drawDecorations(QPainter &painter, int dx, int dy);

    // The appearance copied by "inherit" and clone: the base part, then the kind's own fields
    // when both objects are of the same kind.
    virtual void copyAppearance(const tcGuiObject &from);
    // Kinds that show text take the bench's default font at post-load.
    virtual bool showsText() const;
    virtual const char *defaultFontName() const;

    // Hands the area that shows this object to the bench for repainting.
    void repaint();
    QRect repaintRect() const;

    tcGuiKind kind() const { return m_kind; }
    // The keyboard focus order the skin gives ("taborder"); -1 when it gives none.
    int tabOrder() const { return m_tabOrder; }
    void setTabOrder(int n) { m_tabOrder = n; }
    // The name a skin gives for screen readers ("label"); empty when it gives none.
    const tcString &label() const { return m_label; }
    void setLabel(const tcString &text) { m_label = text; }
    // Names, values and keyboard rules from the binder; none until an owner binds the object.
    tcAccessSource *accessSource() const { return m_accessSource; }
    void setAccessSource(tcAccessSource *source) { m_accessSource = source; }
    const tcString &name() const { return m_name; }
    tcBench *bench() const { return m_bench; }
    bool isLoaded() const { return m_loaded; }
    bool isVisible() const { return m_visible; }
    void setHostWidget(QWidget *host) { m_host = host; }

    int x() const { return m_x; }
    int y() const { return m_y; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const QRect &objectRect() const { return m_objectRect; }
    const QRect &captionRect() const { return m_captionRect; }
    void computeObjectRect();

    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    bool modeFlag() const { return m_modeFlag; }

    tcFocusMark &focusMark() { return m_focus; }
    const tcFocusMark &focusMark() const { return m_focus; }

    QRgb colour1() const { return m_colour1; }
    QRgb colour2() const { return m_colour2; }
    void setColour1(QRgb c) { m_colour1 = c; }
    void setColour2(QRgb c) { m_colour2 = c; }

    const tcSkinFont *font() const { return m_font; }
    void setFont(const tcSkinFont *font) { m_font = font; }
    const tcString &caption() const { return m_caption; }
    // Stores the caption without measuring or repainting (the skin reader; post-load measures).
    void setCaptionText(const tcString &text) { m_caption = text; }
    int captionX() const { return m_captionX; }
    int captionY() const { return m_captionY; }
    int captionWidth() const { return m_captionWidth; }
    int captionHeight() const { return m_captionHeight; }
    QRgb captionColour() const { return m_captionColour; }
    void setCaptionColour(QRgb c) { m_captionColour = c; }
    int alignment() const { return m_alignment; }
    void setAlignment(int flags) { m_alignment = flags; }
    int textFlags() const { return m_textFlags; }
    bool dip() const { return m_dip; }
    void setDip(bool on) { m_dip = on; }

    tcGuiFrame *frame() const { return m_frame; }
    void setFrame(tcGuiFrame *frame) { m_frame = frame; }
    const std::vector<tcGuiLabel *> &labels() const { return m_labels; }
    void addLabel(tcGuiLabel *label) { m_labels.push_back(label); }
    // Set when the object is drawn as another object's frame or label.
    bool isDecoration() const { return m_decoration; }
    void setDecoration(bool on) { m_decoration = on; }

    int controlId() const { return m_controlId; }
    void setControlId(int id) { m_controlId = id; }
    void *owner() const { return m_owner; }
    void setOwner(void *owner) { m_owner = owner; }

    // Outlines every caption rectangle in cyan (the "DEBUG_SKIN_TEXT" option read at start-up).
    static void setDebugCaptions(bool on);
    static bool debugCaptions();

    // Font angles other than 0, 90 and -90 keep only their remainder of a division by 90.
    static int reducedAngle(int angle);

protected:
    // Lines of the caption as the toolkit's text.
    QStringList captionLines() const;
    // The bench refuses input for this control id.
    bool inputBlocked() const;
    // Asks the bench's host for ticks: the object has just started timed work.
    void requestAnimation();
    // Tells the bench's observer that the object changed (a screen reader follows it).
    void changed(tcObjectChange what);
    void repaintIfVisible()
    {
        if (m_visible) {
            repaint();
        }
    }

    tcBench *m_bench;
    tcString m_name;
    tcGuiKind m_kind;
    bool m_loaded = false;
    bool m_visible = false;
    bool m_modeFlag = false;
    tcFocusMark m_focus;
    QWidget *m_host = nullptr;
    int m_x = 0;
    int m_y = 0;
    int m_height = 50;
    int m_width = 100;
    QRect m_objectRect;
    QRect m_captionRect;

private:
    // QRect::intersects, for rectangles of a size not below zero, without leaving the header.
    static bool overlaps(const QRect &a, const QRect &b)
    {
        if (a.width() < 0 || a.height() < 0 || b.width() < 0 || b.height() < 0) {
            return a.intersects(b);
        }
        return !a.isEmpty() && !b.isEmpty() && a.left() <= b.right() && b.left() <= a.right() &&
               a.top() <= b.bottom() && b.top() <= a.bottom();
    }

protected:
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_singleClick = true;
    QRgb m_colour1 = 0xFF000000;
    QRgb m_colour2 = 0xFFC0C0C0;
    const tcSkinFont *m_font = nullptr;
    tcString m_caption;
    int m_captionX = 0;
    int m_captionY = 0;
    int m_captionWidth = 0;
    int m_captionHeight = 0;
    QRgb m_captionColour = 0xFF000000;
    int m_alignment = AlignLeftFlag | AlignTopFlag;
    int m_textFlags = TextSingleLineFlag | TextNoClipFlag;
    bool m_dip = true;
    tcGuiFrame *m_frame = nullptr;
    std::vector<tcGuiLabel *> m_labels;
    bool m_decoration = false;
    bool m_drawingDecorations = false;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_controlId = -1;
    void *m_owner = nullptr;
    int m_tabOrder = -1;
    tcString m_label;
    tcAccessSource *m_accessSource = nullptr;
};

// The common body of every kind's clone(): a new object of the same class and name with the same
// appearance.
template <typename Kind>
std::unique_ptr<tcGuiObject> tcCloneObject(const Kind &original, tcBench *bench)
{
    auto copy = std::make_unique<Kind>(bench, original.name());
    copy->copyAppearance(original);
    return copy;
}
