#pragma once

#include <QAccessibleWidget>

class tcKWGuiWidget;

// The host window as a screen reader sees it: a window whose children are its skin objects
// (then any child widgets it has), and whose focus child is the object with the keyboard focus.
class tcHostAccessible : public QAccessibleWidget
{
public:
    explicit tcHostAccessible(tcKWGuiWidget *host);

    // Makes Qt give every host widget this interface; called once, before the first window shows.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text t) const override;

private:
    tcKWGuiWidget *host() const;
    int skinCount() const;
};
