#include "printer.h"

#include <QPrinter>

namespace platform {

QtPrinter::QtPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

QtPrinter::~QtPrinter() = default;

void QtPrinter::Print(const QString &text) {
    document_ += text;
    document_ += QStringLiteral("\r\n");
}

bool QtPrinter::EndDoc() {
    document_.clear();  // TODO: lay out and send
    return false;
}

QPrinter *QtPrinter::device() {
    return printer_.get();
}

}  // namespace platform
