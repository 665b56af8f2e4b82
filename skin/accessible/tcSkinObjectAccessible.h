#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class tcGuiObject;
class tcKWGuiWidget;
class tcSkinAccess;

// One skin object as a screen reader sees it: a child of its host window's interface with the
// object's name, role, states, value and actions. Value controls and meters have a value, which
// a reader may set as the user's own move; displays have their text; buttons, switches and
// choices can be pressed. Made and deleted by tcSkinAccess; the object outlives the interface.
class tcSkinObjectAccessible : public QAccessibleInterface,
                               public QAccessibleValueInterface,
                               public QAccessibleActionInterface,
                               public QAccessibleTextInterface
{
public:
    tcSkinObjectAccessible(tcSkinAccess &access, tcGuiObject &object);

    tcGuiObject &skinObject() const { return m_object; }

    // QAccessibleInterface
    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    // QAccessibleTextInterface, read-only: a display's text.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    bool hasValue() const;
    bool hasText() const;
    // The value of a control without a source: its position.
    bool value(double &current, double &minimum, double &maximum, double &step) const;

    tcGuiObject &m_object;
    QPointer<tcKWGuiWidget> m_host;
};
