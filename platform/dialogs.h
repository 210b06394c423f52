#pragma once
// The modal dialogs and message boxes that the editor shows, behind one interface
// so that tests can answer them from a script and see what would have been shown.

#include <QString>
#include <optional>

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

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal message box and returns the button that closed it. A box that
    // is closed without a button counts as No (or OK when that is the only one).
    virtual Answer message(const MessageRequest &request) = 0;
    // Shows a modal file dialog; the chosen absolute path, or nothing if cancelled.
    virtual std::optional<QString> file(const FileRequest &request) = 0;
};

// The real thing: QMessageBox and QFileDialog, created on the stack.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    Answer message(const MessageRequest &request) override;
    std::optional<QString> file(const FileRequest &request) override;

private:
    QWidget *parent_;
};

}  // namespace platform
