/*
 * Shows an About box with a description, a maker's name and a web address, the last two taken from
 * build settings. The constructor places the labels, widens them and the window to fit those
 * settings, and only then fixes the size. A click on the address travels through ClickLabel's
 * signal to Label3_Click, which has the shell open the label's text.
 */
#include "frmabout.h"

#include <QMouseEvent>
#include <algorithm>

#include "build_settings.h"
#include "look.h"
#include "placement.h"
#include "shell.h"
#include "twips.h"

namespace {

// The size is passed along because a string view need not end in a null.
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

// The left button must be released inside the label, so dragging off it before letting go cancels
// the click.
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
    DressDialog(*this, QStringLiteral("Sealix"));

    Label2->setFont(BoldSansSerif());

    const platform::Twips twips(owner);
    Label1->setGeometry(twips.rect(120, 120, 2655, 855));
    Label2->setGeometry(twips.rect(960, 720, 1095, 255));
    Label3->setGeometry(twips.rect(720, 1080, 1575, 255));
    // The name and the address are build settings of any length: each stays on one
    // line and grows to the right as far as its text needs, and the window with it,
    // so that neither is ever cut off.
    QSize client = twips.size(2955, 1650);
    const int margin = twips.toPixelsX(120);
    for (QLabel *label : {Label2, static_cast<QLabel *>(Label3)}) {
        label->setWordWrap(false);
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
        // QRect::right() is left plus width minus 1, hence the 1 added back. At 15 twips to the
        // pixel, an address 200 pixels wide starts at 48 and ends at 247, so the window grows from
        // 197 to 247 + 1 + 8 = 256.
        client.setWidth(std::max(client.width(), label->geometry().right() + 1 + margin));
    }
    setFixedSize(client);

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
