/*
 * Exposes one skin object to assistive technology as an accessible interface that also offers
 * value, action and text interfaces. It keeps a reference to the object and a host pointer, and
 * counts as valid only while the host exists and still shows the object's bench. Names, values and
 * availability come from tcSkinAccess's static helpers; value writes and actions go back to the
 * object's source or its keyboard handling. It has no children, and its parent is the host
 * widget's interface.
 */
#include "tcSkinObjectAccessible.h"

#include "tcBench.h"
#include "tcGuiObject.h"
#include "tcKWGuiWidget.h"
#include "tcSkinAccess.h"

#include <QWindow>

#include <algorithm>
#include <cmath>

tcSkinObjectAccessible::tcSkinObjectAccessible(tcSkinAccess &access, tcGuiObject &object)
    : m_object(object), m_host(&access.host())
{}

bool tcSkinObjectAccessible::isValid() const
{
    // The host may be gone or may show another bench than the object's; in either case the object
    // is not read.
    return !m_host.isNull() && m_host->bench() == m_object.bench();
}

QObject *tcSkinObjectAccessible::object() const
{
    // No QObject stands behind a skin object.
    return nullptr;
}

QWindow *tcSkinObjectAccessible::window() const
{
    return m_host ? m_host->window()->windowHandle() : nullptr;
}

QAccessibleInterface *tcSkinObjectAccessible::childAt(int, int) const
{
    return nullptr;
}

QAccessibleInterface *tcSkinObjectAccessible::parent() const
{
    // The parent is whatever interface Qt gives the host widget.
    return m_host ? QAccessible::queryAccessibleInterface(m_host.data()) : nullptr;
}

QAccessibleInterface *tcSkinObjectAccessible::child(int) const
{
    return nullptr;
}

int tcSkinObjectAccessible::childCount() const
{
    return 0;
}

int tcSkinObjectAccessible::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QString tcSkinObjectAccessible::text(QAccessible::Text t) const
{
    if (!isValid()) {
        return QString();
    }
    switch (t) {
    case QAccessible::Name:
        return tcSkinAccess::nameOf(m_object);
    case QAccessible::Description:
        return tcSkinAccess::descriptionOf(m_object);
    case QAccessible::Value:
        return tcSkinAccess::valueTextOf(m_object);
    case QAccessible::Help:
        // Help reads as the tooltip text.
        return tcSkinAccess::toolTipOf(m_object);
    default:
        return QString();
    }
}

// Texts are read-only; writes are ignored.
void tcSkinObjectAccessible::setText(QAccessible::Text, const QString &) {}

QRect tcSkinObjectAccessible::rect() const
{
    if (!isValid()) {
        return QRect();
    }
    QRect area = m_object.objectRect();
    if (!m_object.caption().isEmpty()) {
        // The caption's area is merged in so the reported area covers it too; the union goes from
        // skin to widget coordinates, then to screen coordinates.
        area |= m_object.captionRect();
    }
    const QRect onHost = m_object.bench()->toWidgetRect(area);
    return QRect(m_host->mapToGlobal(onHost.topLeft()), onHost.size());
}

QAccessible::Role tcSkinObjectAccessible::role() const
{
    return m_object.accessRole();
}

QAccessible::State tcSkinObjectAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const tcBench *bench = m_object.bench();
    state.invisible = !m_object.isVisible();
    // A hidden object is flagged both invisible and offscreen.
    state.offscreen = !m_object.isVisible();
    state.focusable = bench->isTabStop(m_object);
    state.focused = bench->focusedObject() == &m_object;
    state.disabled = !tcSkinAccess::isAvailable(m_object);
    const int checked = m_object.checkState();
    // checkState below 0 means not checkable; 1 is checked and any other value unchecked.
    if (checked >= 0) {
        state.checkable = true;
        state.checked = checked == 1;
    }
    // Displays, meters and lamps show values but take none.
    if (m_object.kind() == tcGuiKind::Display || m_object.kind() == tcGuiKind::Meter ||
        m_object.kind() == tcGuiKind::Lamp) {
        state.readOnly = true;
    }
    return state;
}

bool tcSkinObjectAccessible::hasValue() const
{
    // Only knob-like controls, sliders and meters offer a value interface; setCurrentValue ignores
    // a meter.
    switch (m_object.kind()) {
    case tcGuiKind::Knob:
    case tcGuiKind::NavKnob:
    case tcGuiKind::NavKnombo:
    case tcGuiKind::Slider:
    case tcGuiKind::Meter:
        return true;
    default:
        return false;
    }
}

bool tcSkinObjectAccessible::hasText() const
{
    // Displays and lamps offer their value text as text, which tcSkinAccess relies on for
    // text-update events.
    return m_object.kind() == tcGuiKind::Display || m_object.kind() == tcGuiKind::Lamp;
}

void *tcSkinObjectAccessible::interface_cast(QAccessible::InterfaceType type)
{
    switch (type) {
    case QAccessible::ValueInterface:
        return hasValue() ? static_cast<QAccessibleValueInterface *>(this) : nullptr;
    case QAccessible::ActionInterface:
        // Every object offers the action interface, even when actionNames is empty.
        return static_cast<QAccessibleActionInterface *>(this);
    case QAccessible::TextInterface:
        return hasText() ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
    default:
        return nullptr;
    }
}

bool tcSkinObjectAccessible::value(double &current, double &minimum, double &maximum,
                                   double &step) const
{
    if (!isValid()) {
        return false;
    }
    tcAccessValue v;
    if (!tcSkinAccess::valueOf(m_object, v)) {
        return false;
    }
    current = v.current;
    minimum = v.minimum;
    maximum = v.maximum;
    step = v.step;
    return true;
}

QVariant tcSkinObjectAccessible::currentValue() const
{
    double current = 0, minimum = 0, maximum = 0, step = 0;
    // A null variant when the object is invalid or has no value.
    return value(current, minimum, maximum, step) ? QVariant(current) : QVariant();
}

void tcSkinObjectAccessible::setCurrentValue(const QVariant &wanted)
{
    bool ok = false;
    const double number = wanted.toDouble(&ok);
    // Non-numbers, NaN, infinities, meters and invalid objects are ignored.
    if (!isValid() || !ok || !std::isfinite(number) || m_object.kind() == tcGuiKind::Meter) {
        return;
    }
    if (tcAccessSource *source = m_object.accessSource()) {
        source->setAccessValue(m_object, number);
        return;
    }
    int position = 0, minimum = 0, maximum = 0;
    if (m_object.ownValue(position, minimum, maximum)) {
        // Without a source the number is clamped to the own range and rounded half away from zero:
        // 12.6 on 0 to 10 gives 10, 4.5 gives 5.
        m_object.moveTo(int(std::lround(std::clamp(number, double(minimum), double(maximum)))));
    }
}

QVariant tcSkinObjectAccessible::maximumValue() const
{
    double current = 0, minimum = 0, maximum = 0, step = 0;
    return value(current, minimum, maximum, step) ? QVariant(maximum) : QVariant();
}

QVariant tcSkinObjectAccessible::minimumValue() const
{
    double current = 0, minimum = 0, maximum = 0, step = 0;
    return value(current, minimum, maximum, step) ? QVariant(minimum) : QVariant();
}

QVariant tcSkinObjectAccessible::minimumStepSize() const
{
    double current = 0, minimum = 0, maximum = 0, step = 0;
    return value(current, minimum, maximum, step) ? QVariant(step) : QVariant();
}

QStringList tcSkinObjectAccessible::actionNames() const
{
    QStringList names;
    if (!isValid()) {
        return names;
    }
    switch (m_object.kind()) {
    case tcGuiKind::Button:
    case tcGuiKind::NavButton:
    case tcGuiKind::RadioItem:
        // Buttons and radio items press, check boxes toggle, knobs and sliders step up and down,
        // and a display presses only if it takes a double-click; any tab stop also offers focus.
        names << pressAction();
        break;
    case tcGuiKind::CheckBox:
        names << toggleAction();
        break;
    case tcGuiKind::Knob:
    case tcGuiKind::NavKnob:
    case tcGuiKind::NavKnombo:
    case tcGuiKind::Slider:
        names << increaseAction() << decreaseAction();
        break;
    case tcGuiKind::Display:
        if (m_object.takesDoubleClick()) {
            names << pressAction();
        }
        break;
    default:
        break;
    }
    if (m_object.bench()->isTabStop(m_object)) {
        names << setFocusAction();
    }
    return names;
}

void tcSkinObjectAccessible::doAction(const QString &actionName)
{
    // A hidden object takes no actions.
    if (!isValid() || !m_object.isVisible()) {
        return;
    }
    if (actionName == pressAction() || actionName == toggleAction()) {
        // Press and toggle both take the keyboard activation path.
        m_object.keyActivate();
    } else if (actionName == increaseAction()) {
        m_object.keyStep(1, 0);
    } else if (actionName == decreaseAction()) {
        m_object.keyStep(-1, 0);
    } else if (actionName == setFocusAction() && m_object.bench()->isTabStop(m_object)) {
        // The host takes keyboard focus first, then the object gets the skin's focus inside it.
        m_host->setFocus(Qt::OtherFocusReason);
        m_host->focusObject(&m_object);
    }
}

QStringList tcSkinObjectAccessible::keyBindingsForAction(const QString &actionName) const
{
    // Space goes with press and toggle, Up with increase and Down with decrease; other actions
    // have no key.
    if (actionName == pressAction() || actionName == toggleAction()) {
        return {QStringLiteral("Space")};
    }
    if (actionName == increaseAction()) {
        return {QStringLiteral("Up")};
    }
    if (actionName == decreaseAction()) {
        return {QStringLiteral("Down")};
    }
    return {};
}

// No selection exists, so both offsets are 0.
void tcSkinObjectAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int tcSkinObjectAccessible::selectionCount() const
{
    return 0;
}

void tcSkinObjectAccessible::addSelection(int, int) {}

void tcSkinObjectAccessible::removeSelection(int) {}

void tcSkinObjectAccessible::setSelection(int, int, int) {}

int tcSkinObjectAccessible::cursorPosition() const
{
    return 0;
}

void tcSkinObjectAccessible::setCursorPosition(int) {}

QString tcSkinObjectAccessible::text(int startOffset, int endOffset) const
{
    // A start outside the text gives empty and an end outside is pulled to the text's end: for
    // "-12 dB", (1, 99) gives "12 dB" and (3, 1) gives empty.
    const QString whole = isValid() ? tcSkinAccess::valueTextOf(m_object) : QString();
    if (startOffset < 0 || startOffset > whole.size()) {
        return QString();
    }
    if (endOffset < 0 || endOffset > whole.size()) {
        endOffset = int(whole.size());
    }
    return whole.mid(startOffset, std::max(0, endOffset - startOffset));
}

int tcSkinObjectAccessible::characterCount() const
{
    // Counted from fresh value text on each call, so it follows the display without caching.
    return isValid() ? int(tcSkinAccess::valueTextOf(m_object).size()) : 0;
}

QRect tcSkinObjectAccessible::characterRect(int) const
{
    return QRect();
}

int tcSkinObjectAccessible::offsetAtPoint(const QPoint &) const
{
    // -1 tells the caller no character lies at the point.
    return -1;
}

void tcSkinObjectAccessible::scrollToSubstring(int, int) {}

// No attributes: the run is empty at the offset.
QString tcSkinObjectAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}
