/*
 * Reads, stores and checks skin scale factors; read and write pass each factor through sane, so
 * stored and returned factors stay within Minimum .. Maximum.
 */
#include "tcSkinScale.h"

#include "tcIniStore.h"

#include <algorithm>
#include <cmath>

namespace tcSkinScale {

double sane(double factor)
{
    // NaN, infinities, 0 and negatives all fall back to 1, not to Minimum.
    if (!std::isfinite(factor) || factor <= 0.0) {
        return 1.0;
    }
    return std::clamp(factor, Minimum, Maximum);
}

Factors read(const QString &file)
{
    const tcIniStore store(file, tcIniStore::ProfileMode);
    const auto factor = [&store](const char *key) {
        bool ok = false;
        const double value =
            QString::fromStdString(store.getText("scale", key, "1.0")).trimmed().toDouble(&ok);
        return sane(ok ? value : 1.0);
    };
    return {factor("X"), factor("Y")};
}

int write(const QString &file, double factor)
{
    tcIniStore store(file, tcIniStore::ProfileMode);
    const QByteArray text = QByteArray::number(sane(factor), 'g', 6);
    const int x = store.setText("scale", "X", text.constData());
    const int y = store.setText("scale", "Y", text.constData());
    // Both keys are set before judging; any non-zero result, the flush's included, gives -1.
    return x == 0 && y == 0 && store.flush() == 0 ? 0 : -1;
}

bool fits(QSize skinSize, double factor, const QRect &available)
{
    // Scaled sizes are rounded first: 801 at 1.25 is 1001.25, which fits a width of 1001.
    return std::lround(skinSize.width() * factor) <= available.width() &&
           std::lround(skinSize.height() * factor) <= available.height();
}

QString label(double factor)
{
    return QStringLiteral("%1 %").arg(std::lround(factor * 100));
}

} // namespace tcSkinScale
