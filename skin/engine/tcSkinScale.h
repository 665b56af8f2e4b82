#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// The size of the panel on the screen: the skin's scale factors as "ap_scale.ini" keeps them
// (section "scale", keys "X" and "Y") and as the View menu offers them. Qt scales a window on a
// high-density screen by itself, so a factor here is in the screen's logical pixels; pictures
// are chosen for the effective scale, this factor times the screen's device pixel ratio.
namespace tcSkinScale {

// Factors outside this range give an unusable window (a speck, or one far beyond any screen).
inline constexpr double Minimum = 0.5;
inline constexpr double Maximum = 4.0;
// The sizes the View menu offers.
inline constexpr double Sizes[] = {1.0, 1.25, 1.5, 2.0};

struct Factors
{
    double x = 1.0;
    double y = 1.0;
};

// A factor as it may be used: one that is not a number, not positive or unreadable is 1; the
// others are kept within Minimum .. Maximum.
double sane(double factor);
// The factors the file holds, made sane; 1 and 1 without a file.
Factors read(const QString &file);
// Stores one factor for both directions: 0, or -1 when the file could not be written.
int write(const QString &file, double factor);
// Whether a window of the skin's size at that factor fits the screen's available area.
bool fits(QSize skinSize, double factor, const QRect &available);
// "125 %".
QString label(double factor);

} // namespace tcSkinScale
