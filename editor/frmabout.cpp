#include "frmabout.h"

#include <QMouseEvent>

#include "build_settings.h"
#include "placement.h"
#include "programicon.h"
#include "shell.h"
#include "twips.h"

namespace {

QString fromSetting(std::u8string_view value) {
    return QString::fromUtf8(reinterpret_cast<const char *>(value.data()), qsizetype(value.size()));
}

QLabel *wrappingLabel(QLabel *label, const QString &text) {
    label->setText(text);
    label->setTextFormat(Qt::PlainText);  // a maker's name is never markup
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

void ClickLabel::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

frmAbout::frmAbout(platform::Shell &shell, QWidget &owner)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Label1(wrappingLabel(new QLabel(this),
                           QStringLiteral("This is a small text editor for Windows . Stores text "
                                          "in encrypted form ."))),
      Label2(wrappingLabel(new QLabel(this), fromSetting(sealix::build::MakerName))),
      Label3(static_cast<ClickLabel *>(
          wrappingLabel(new ClickLabel(this), fromSetting(sealix::build::MakerWebAddress)))),
      shell_(shell) {
    setWindowTitle(QStringLiteral("Sealix"));
    setWindowIcon(ProgramIcon());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    const platform::Twips twips(owner);
    setFixedSize(twips.size(2955, 1650));
    Label1->setGeometry(twips.rect(120, 120, 2655, 855));
    Label2->setGeometry(twips.rect(960, 720, 1095, 255));
    Label3->setGeometry(twips.rect(720, 1080, 1575, 255));

    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    Label2->setFont(bold);
    QPalette link = Label3->palette();
    link.setColor(QPalette::WindowText, QColor(0, 0, 192));
    Label3->setPalette(link);
    Label3->setCursor(Qt::PointingHandCursor);
    connect(Label3, &ClickLabel::clicked, this, &frmAbout::Label3_Click);

    CentreOn(*this, owner);
}

void frmAbout::Label3_Click() {
    shell_.OpenAddress(Label3->text());
}
