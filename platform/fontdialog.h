#pragma once
// The font dialog the editor shows. QFontDialog has no colour, so ours is Qt's
// font chooser with the colour row of the classic Windows font dialog under it.

#include <QDialog>

#include "dialogs.h"

class QComboBox;
class QFontDialog;

namespace platform {

// Children a test can find by objectName: "fontChooser" (the QFontDialog), "colorRow"
// (shown with FontRequest::Effects only) and its QComboBox "color", "buttons".
class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(const FontRequest &request, QWidget *parent = nullptr);

    // What the dialog shows: an empty name or a size of 0 leaves the chooser's
    // own. Without Effects, underline, strikeout and colour are not shown. Qt's
    // chooser knows whole points only and shows a fraction rounded.
    void setChoice(const FontChoice &choice);
    // What the dialog shows now; without Effects, underline, strikeout and colour
    // are the ones it opened with.
    FontChoice choice() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectColor(quint32 color);
    void showColorInSample();

    QFontDialog *chooser_;
    QComboBox *color_;
    FontChoice initial_;
    bool effects_;
};

}  // namespace platform
