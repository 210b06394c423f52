#pragma once
// The Key dialog: shows the engine's passphrase, masked, and replaces it on "Save".
// It keeps nothing of its own; each opening starts from the engine's passphrase.

#include <QDialog>

namespace sealix {
class rij;
}
class QLineEdit;
class QPushButton;

class frmPass : public QDialog {
    Q_OBJECT
public:
    // Runs the dialog's Load: centres it on `owner` and reads the passphrase.
    frmPass(sealix::rij &engine, QWidget &owner);
    ~frmPass() override;

    QLineEdit *Text1;       // the passphrase, at most 11 characters, masked
    QPushButton *Command1;  // "Save"
    QPushButton *Command2;  // "Cancel"

    static constexpr int kMaxLength = 11;

public slots:
    void Command1_Click();
    void Command2_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    sealix::rij &rij_;
};
