#pragma once
// The editor control: a QTextEdit that speaks in the terms the editor's commands
// use. Text comes out with CR LF between lines, whatever the document holds, and
// goes in up to its first NUL with CR LF, CR or LF as line breaks.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QTextEdit>

namespace platform {

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &text);

    QString SelText() const;
    void SetSelText(const QString &text);  // replaces the selection; "" removes it

    // Formatting of the selection. Each returns false, changing nothing, for a value
    // the control refuses (an empty name, a size that is not positive).
    bool SetSelFontName(const QString &name);
    bool SetSelFontSize(float points);
    void SetSelBold(bool on);
    void SetSelItalic(bool on);
    void SetSelUnderline(bool on);
    void SetSelStrikeThru(bool on);
    void SetSelColor(quint32 color);  // red in the lowest byte, then green, then blue

    // The base font of the whole control; false, changing nothing, for an empty name.
    bool SetFontName(const QString &name);

    // Size in twips (1/1440 inch) through the screen's real resolution; a negative
    // size is taken as 0.
    void SetWidth(double twips);
    void SetHeight(double twips);

    // Keys that belong to the window's shortcuts even while the control has the focus.
    void ReserveShortcuts(const QList<QKeySequence> &keys);

    static QString WithCrLf(QString text);  // any line break -> CR LF
    static QString WithoutNul(const QString &text);

protected:
    bool event(QEvent *event) override;

private:
    void mergeSelectionFormat(const QTextCharFormat &format);
    QList<QKeySequence> reserved_;
};

}  // namespace platform
