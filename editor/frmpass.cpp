#include "frmpass.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "look.h"
#include "placement.h"
#include "rij.h"
#include "twips.h"

namespace {

QPushButton *plainButton(const QString &caption, QWidget *parent) {
    auto *button = new QPushButton(caption, parent);
    // Neither button is pressed by Enter: the passphrase is only ever replaced by
    // a deliberate click, or by Space on a focused button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

frmPass::frmPass(sealix::rij &engine, QWidget &owner)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Text1(new QLineEdit(this)),
      Command1(plainButton(QStringLiteral("Save"), this)),
      Command2(plainButton(QStringLiteral("Cancel"), this)),
      rij_(engine) {
    DressDialog(*this, QStringLiteral("Key"));

    const platform::Twips twips(owner);
    setFixedSize(twips.size(2175, 1065));
    Text1->setGeometry(twips.rect(120, 120, 1935, 285));
    Command1->setGeometry(twips.rect(240, 600, 735, 375));
    Command2->setGeometry(twips.rect(1200, 600, 735, 375));

    // Password mode also keeps the passphrase off the clipboard: Qt offers no
    // copy, cut or drag out of a masked entry.
    Text1->setEchoMode(QLineEdit::Password);
    Text1->setMaxLength(kMaxLength);
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &frmPass::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPass::Command2_Click);

    CentreOn(*this, owner);
    const std::u16string &passphrase = rij_.txtPassword.Text();
    Text1->setText(QString::fromUtf16(passphrase.data(), qsizetype(passphrase.size())));
    Text1->setFocus();
}

frmPass::~frmPass() = default;

void frmPass::Command1_Click() {
    const QString entry = Text1->text();
    rij_.txtPassword.SetText(std::u16string_view(reinterpret_cast<const char16_t *>(entry.utf16()),
                                                 std::size_t(entry.size())));
    accept();
}

void frmPass::Command2_Click() {
    reject();
}

void frmPass::keyPressEvent(QKeyEvent *event) {
    // A dialog would take Escape as Cancel; this one has no cancel button, so
    // the key does nothing, as Enter does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
