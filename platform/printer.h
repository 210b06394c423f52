#pragma once
// The application's printer object: text is added to the document being built and
// EndDoc sends that document to the printer as one job of its own.

#include <QString>
#include <memory>

class QPrinter;

namespace platform {

class Printer {
public:
    virtual ~Printer() = default;
    // Adds the text and a line end to the current document. CR LF, CR and LF
    // all break the line; the printer wraps long lines and breaks pages itself.
    virtual void Print(const QString &text) = 0;
    // Sends the current document as one print job and starts a new, empty one.
    // False when the job could not be sent; the document is dropped all the same.
    virtual bool EndDoc() = 0;
    // The device a print dialog configures; null where there is none.
    virtual QPrinter *device() = 0;
};

// Prints through a QPrinter, one copy per job whatever the dialog's copy count, since
// the caller sends one job per copy itself.
class QtPrinter final : public Printer {
public:
    QtPrinter();
    ~QtPrinter() override;
    void Print(const QString &text) override;
    bool EndDoc() override;
    QPrinter *device() override;

private:
    std::unique_ptr<QPrinter> printer_;
    QString document_;
};

}  // namespace platform
