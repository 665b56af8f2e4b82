/*
 * Gives each tcKWGuiWidget a window-role accessible interface whose children are first the skin
 * objects listed by the widget's tcSkinAccess, in that order, and after them the children Qt would
 * give the widget itself. Child lookup, hit tests and the focus child ask the skin objects first
 * and fall back to QAccessibleWidget only when none answers. install registers the factory Qt
 * consults when it needs an interface for an object.
 */
#include "tcHostAccessible.h"

#include "tcBench.h"
#include "tcKWGuiWidget.h"
#include "tcSkinAccess.h"
#include "tcSkinObjectAccessible.h"

namespace {

// Returning null for anything that is not a host widget leaves that object to other factories or
// to Qt's own handling.
QAccessibleInterface *hostFactory(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->inherits("tcKWGuiWidget")) {
        return new tcHostAccessible(static_cast<tcKWGuiWidget *>(object));
    }
    return nullptr;
}

} // namespace

tcHostAccessible::tcHostAccessible(tcKWGuiWidget *host)
    : QAccessibleWidget(host, QAccessible::Window)
{}

void tcHostAccessible::install()
{
    // A function-local static runs its initializer once, so repeated calls never add the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(hostFactory);
        return true;
    }();
    (void)installed;
}

tcKWGuiWidget *tcHostAccessible::host() const
{
    return static_cast<tcKWGuiWidget *>(widget());
}

int tcHostAccessible::skinCount() const
{
    return int(host()->skinAccess().objects().size());
}

int tcHostAccessible::childCount() const
{
    return skinCount() + QAccessibleWidget::childCount();
}

QAccessibleInterface *tcHostAccessible::child(int index) const
{
    const std::vector<tcGuiObject *> &objects = host()->skinAccess().objects();
    if (index < 0) {
        return nullptr;
    }
    if (index < int(objects.size())) {
        return host()->skinAccess().interfaceOf(objects[size_t(index)]);
    }
    // Indexes past the skin objects are shifted down: with 5 skin objects, index 7 asks the widget
    // for its own child 2.
    return QAccessibleWidget::child(index - int(objects.size()));
}

int tcHostAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child) {
        return -1;
    }
    if (const auto *skin = dynamic_cast<const tcSkinObjectAccessible *>(child)) {
        return host()->skinAccess().indexOf(&skin->skinObject());
    }
    const int index = QAccessibleWidget::indexOfChild(child);
    // Widget children are shifted up past the skin objects so the numbering matches child().
    return index < 0 ? -1 : index + skinCount();
}

QAccessibleInterface *tcHostAccessible::childAt(int x, int y) const
{
    const tcBench *bench = host()->bench();
    if (bench) {
        // Screen coordinates become widget coordinates, then skin coordinates; objects are tested
        // in list order and the first visible one containing the point wins.
        const QPoint at = host()->mapFromGlobal(QPoint(x, y));
        const int sx = bench->toSkinX(at.x());
        const int sy = bench->toSkinY(at.y());
        for (tcGuiObject *object : host()->skinAccess().objects()) {
            if (object->isVisible() && object->contains(sx, sy)) {
                return host()->skinAccess().interfaceOf(object);
            }
        }
    }
    return QAccessibleWidget::childAt(x, y);
}

QAccessibleInterface *tcHostAccessible::focusChild() const
{
    if (const tcBench *bench = host()->bench(); bench && bench->focusedObject()) {
        if (QAccessibleInterface *focused =
                host()->skinAccess().interfaceOf(bench->focusedObject())) {
            return focused;
        }
    }
    return QAccessibleWidget::focusChild();
}

QString tcHostAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString title = host()->windowTitle();
        if (!title.isEmpty()) {
            return title;
        }
    }
    return QAccessibleWidget::text(t);
}
