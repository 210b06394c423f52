/*
 * Wraps QTextEdit so that callers exchange text with CR LF line ends while the document inside
 * breaks lines its own way. Text going in is cut at the first NUL and its line ends are reduced to
 * LF; text coming out passes through WithCrLf. The selection setters each build a format holding
 * one property and hand it to mergeSelectionFormat. The key list stored by ReserveShortcuts is
 * consulted in event.
 */
#include "richtextbox.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "twips.h"

namespace platform {

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent) {
    // The document is plain text; formatting is set by the font command only.
    setAcceptRichText(false);
}

// Keeps what stands before the first NUL: "ab", NUL, "cd" gives "ab", and a leading NUL gives an
// empty string.
QString RichTextBox::WithoutNul(const QString &text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

QString RichTextBox::WithCrLf(QString text) {
    // CR LF must shrink to LF before lone CRs are replaced, or one line end would become two. With
    // every break now a single LF, the last step cannot double a CR: "a\r\nb\rc" becomes
    // "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString RichTextBox::Text() const {
    // toPlainText() would turn no-break spaces into spaces; the raw text keeps
    // every character and marks paragraph ends with U+2029.
    return WithCrLf(document()->toRawText());
}

void RichTextBox::SetText(const QString &text) {
    QString plain = WithoutNul(text);
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(plain);
}

QString RichTextBox::SelText() const {
    QString selected = textCursor().selectedText();  // paragraph ends as U+2029
    return WithCrLf(selected);
}

void RichTextBox::SetSelText(const QString &text) {
    QString plain = WithoutNul(text);
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor = textCursor();
    // Replaces the selection, or inserts at the cursor when nothing is selected.
    cursor.insertText(plain);
    // textCursor() returned a copy, so the widget's own cursor moves only when this one is set.
    setTextCursor(cursor);
}

// Merging changes only the properties present in the format, so making text bold keeps its font,
// size and colour.
void RichTextBox::mergeSelectionFormat(const QTextCharFormat &format) {
    QTextCursor cursor = textCursor();
    cursor.mergeCharFormat(format);
    mergeCurrentCharFormat(format);  // what is typed next looks the same
}

bool RichTextBox::SetSelFontName(const QString &name) {
    if (name.trimmed().isEmpty()) return false;
    QTextCharFormat format;
    format.setFontFamilies({name});
    mergeSelectionFormat(format);
    return true;
}

bool RichTextBox::SetSelFontSize(float points) {
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negative sizes.
    if (!(points > 0.0f) || !std::isfinite(points)) return false;
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeSelectionFormat(format);
    return true;
}

void RichTextBox::SetSelBold(bool on) {
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(format);
}

void RichTextBox::SetSelItalic(bool on) {
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeSelectionFormat(format);
}

void RichTextBox::SetSelUnderline(bool on) {
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeSelectionFormat(format);
}

void RichTextBox::SetSelStrikeThru(bool on) {
    QTextCharFormat format;
    format.setFontStrikeOut(on);
    mergeSelectionFormat(format);
}

void RichTextBox::SetSelColor(quint32 color) {
    QTextCharFormat format;
    // Red is in the lowest byte: 0x000080 gives red 128, green 0, blue 0.
    format.setForeground(
        QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
    mergeSelectionFormat(format);
}

bool RichTextBox::SetFontName(const QString &name) {
    if (name.trimmed().isEmpty()) return false;
    // Starting from the current font keeps its size and style; only the family changes.
    QFont base = font();
    base.setFamilies({name});
    setFont(base);
    return true;
}

void RichTextBox::SetWidth(double twips) {
    // A negative width counts as 0.
    resize(std::max(0, Twips(*this).toPixelsX(twips)), height());
}
void RichTextBox::SetHeight(double twips) {
    resize(width(), std::max(0, Twips(*this).toPixelsY(twips)));
}

void RichTextBox::ReserveShortcuts(const QList<QKeySequence> &keys) {
    reserved_ = keys;
}

bool RichTextBox::event(QEvent *event) {
    // QTextEdit claims Ctrl+C, Ctrl+V, Ctrl+K and others for itself before the
    // window's shortcuts see them; leave the reserved ones to the window.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (reserved_.contains(QKeySequence(key->keyCombination()))) {
            // An ignored override lets the key go on as a shortcut; returning true keeps QTextEdit
            // from accepting it.
            event->ignore();
            return true;
        }
    }
    return QTextEdit::event(event);
}

}  // namespace platform
