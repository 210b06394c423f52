#pragma once
// The About dialog: what Sealix is, who made it, and a link to the maker's site.

#include <QDialog>
#include <QLabel>

namespace platform {
class Shell;
}

// A label that reports clicks, for the link.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // Runs the dialog's Load: centres it on `owner`.
    frmAbout(platform::Shell &shell, QWidget &owner);

    QLabel *Label1;      // the description
    QLabel *Label2;      // the maker's name
    ClickLabel *Label3;  // the maker's web address, opened on a click

public slots:
    void Label3_Click();

private:
    platform::Shell &shell_;
};
