#pragma once
// Window measures are kept in twips (1/1440 inch, 15 to a pixel at 96 dpi); Qt places
// widgets in pixels. These convert through a device's real resolution.

#include <QPaintDevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

namespace platform {

inline constexpr double kTwipsPerInch = 1440.0;

class Twips {
public:
    explicit Twips(const QPaintDevice &device)
        : dpiX_(device.logicalDpiX()), dpiY_(device.logicalDpiY()) {}
    Twips(double dpiX, double dpiY) : dpiX_(dpiX), dpiY_(dpiY) {}

    int toPixelsX(double twips) const { return int(std::lround(twips * dpiX_ / kTwipsPerInch)); }
    int toPixelsY(double twips) const { return int(std::lround(twips * dpiY_ / kTwipsPerInch)); }
    double fromPixelsX(int pixels) const { return pixels * kTwipsPerInch / dpiX_; }
    double fromPixelsY(int pixels) const { return pixels * kTwipsPerInch / dpiY_; }

    QSize size(double width, double height) const { return {toPixelsX(width), toPixelsY(height)}; }
    QRect rect(double left, double top, double width, double height) const {
        return {QPoint(toPixelsX(left), toPixelsY(top)), size(width, height)};
    }

private:
    double dpiX_;
    double dpiY_;
};

}  // namespace platform
