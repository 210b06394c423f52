#pragma once
// The modal dialogs and message boxes that the editor shows, behind one interface
// so that tests can answer them from a script and see what would have been shown.

#include <QString>
#include <QtGlobal>
#include <optional>

class QPrinter;
class QWidget;

namespace platform {

enum class Icon { None, Error, Question, Warning };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct MessageRequest {
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Answer defaultButton = Answer::Ok;
};

struct FileRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString filter;    // Qt's form: "Name (*.ext);;Other (*.x *.y)"
    QString fileName;  // where the dialog starts; may be empty
};

// The values a font dialog shows and returns. Colour is 0x00BBGGRR: red in the
// lowest byte, as the editor's commands store it.
struct FontChoice {
    QString name;    // empty: none chosen yet
    float size = 0;  // points; 0: none chosen yet
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    quint32 color = 0;
};

struct FontRequest {
    enum : int { ScreenFonts = 1, PrinterFonts = 2, Effects = 256 };
    int flags = 0;  // Effects adds strikeout, underline and colour to the dialog
    QString title;  // empty: the dialog's ordinary title
    FontChoice initial;
};

struct PrintRequest {
    // Where the real dialog puts the printer and settings the user picks; the
    // printer the document then goes to. May be null where no dialog is real.
    QPrinter *printer = nullptr;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal message box and returns the button that closed it. A box that
    // is closed without a button counts as No (or OK when that is the only one).
    virtual Answer message(const MessageRequest &request) = 0;
    // Shows a modal file dialog; the chosen absolute path, or nothing if cancelled.
    virtual std::optional<QString> file(const FileRequest &request) = 0;
    // Shows a modal font dialog; the confirmed choice, or nothing if cancelled.
    virtual std::optional<FontChoice> font(const FontRequest &request) = 0;
    // Shows a modal print dialog; the number of copies chosen, or nothing if cancelled.
    virtual std::optional<int> print(const PrintRequest &request) = 0;
};

// The real thing: QMessageBox and QFileDialog, created on the stack.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    Answer message(const MessageRequest &request) override;
    std::optional<QString> file(const FileRequest &request) override;
    std::optional<FontChoice> font(const FontRequest &request) override;
    std::optional<int> print(const PrintRequest &request) override;

private:
    QWidget *parent_;
};

}  // namespace platform
