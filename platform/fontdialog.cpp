#include "fontdialog.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace platform {

namespace {

// The sixteen colours of the Windows font dialog, in its order; 0x00BBGGRR.
struct NamedColor {
    const char *name;
    quint32 color;
};
constexpr NamedColor kColors[] = {
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Black"), 0x000000},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Maroon"), 0x000080},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Green"), 0x008000},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Olive"), 0x008080},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Navy"), 0x800000},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Purple"), 0x800080},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Teal"), 0x808000},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Gray"), 0x808080},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Silver"), 0xC0C0C0},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Red"), 0x0000FF},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Lime"), 0x00FF00},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Yellow"), 0x00FFFF},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Blue"), 0xFF0000},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Fuchsia"), 0xFF00FF},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "Aqua"), 0xFFFF00},
    {QT_TRANSLATE_NOOP("platform::FontDialog", "White"), 0xFFFFFF},
};

QColor toColor(quint32 color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QPixmap swatch(quint32 color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(toColor(color));
    return pixmap;
}

}  // namespace

FontDialog::FontDialog(const FontRequest &request, QWidget *parent)
    : QDialog(parent),
      chooser_(new QFontDialog(this)),
      color_(new QComboBox),
      initial_(request.initial),
      effects_((request.flags & FontRequest::Effects) != 0) {
    setWindowTitle(request.title.isEmpty() ? tr("Font") : request.title);

    // Qt's chooser as a part of this dialog rather than a window of its own; the
    // buttons are ours, so that the colour is confirmed with the rest.
    chooser_->setObjectName(QStringLiteral("fontChooser"));
    chooser_->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
    chooser_->setWindowFlags(Qt::Widget);
    chooser_->setSizeGripEnabled(false);
    // Left alone, Qt's chooser opens on the first family of its list in the first
    // style and size; Qt's own getFont() starts from the application's font. By
    // the name of the face it resolves to, since the list holds no alias.
    const QFontInfo start{QFont()};
    QFont startFont(start.family());
    startFont.setPointSizeF(start.pointSizeF());
    chooser_->setCurrentFont(startFont);
    // Enter and Escape would otherwise close the embedded chooser alone.
    chooser_->installEventFilter(this);
    if (!effects_) {
        // Qt keeps its strikeout and underline boxes in a group of their own. Its
        // place stays empty, since the sample beside it would shrink with it.
        if (auto *box = chooser_->findChild<QCheckBox *>()) {
            if (auto *group = qobject_cast<QGroupBox *>(box->parentWidget())) {
                QSizePolicy policy = group->sizePolicy();
                policy.setRetainSizeWhenHidden(true);
                group->setSizePolicy(policy);
                group->hide();
            }
        }
    }

    auto *colorRow = new QWidget;
    colorRow->setObjectName(QStringLiteral("colorRow"));
    auto *rowLayout = new QHBoxLayout(colorRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(tr("&Color:"));
    label->setBuddy(color_);
    color_->setObjectName(QStringLiteral("color"));
    for (const NamedColor &named : kColors) {
        color_->addItem(swatch(named.color), tr(named.name), named.color);
    }
    connect(color_, &QComboBox::currentIndexChanged, this, &FontDialog::showColorInSample);
    rowLayout->addWidget(label);
    rowLayout->addWidget(color_);
    rowLayout->addStretch();
    colorRow->setVisible(effects_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttons"));
    // The chooser's own hidden OK would otherwise stay the default, and Enter
    // would press nothing.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chooser_);
    layout->addWidget(colorRow);
    layout->addWidget(buttons);

    setChoice(initial_);
}

void FontDialog::setChoice(const FontChoice &choice) {
    // A fresh font rather than the one shown: that one names its style ("Bold
    // Italic"), and a style name outweighs the bold and italic set here.
    const QFont shown = chooser_->currentFont();
    QFont font(choice.name.isEmpty() ? shown.family() : choice.name);
    font.setPointSizeF(choice.size > 0 ? choice.size : shown.pointSizeF());
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    // The chooser selects a style by its name and takes the first of the family's
    // list for a name it lacks ("Normal" for "Book": DejaVu Sans Mono would open
    // oblique); the face that font matching picks has a name from that list.
    font.setStyleName(QFontInfo(font).styleName());
    if (effects_) {
        font.setUnderline(choice.underline);
        font.setStrikeOut(choice.strikethru);
        selectColor(choice.color);
    }
    chooser_->setCurrentFont(font);
}

FontChoice FontDialog::choice() const {
    const QFont font = chooser_->currentFont();
    FontChoice chosen = initial_;
    chosen.name = font.family();
    chosen.size = static_cast<float>(font.pointSizeF());
    chosen.bold = font.weight() >= QFont::Bold;
    chosen.italic = font.italic();
    if (effects_) {
        chosen.underline = font.underline();
        chosen.strikethru = font.strikeOut();
        chosen.color = color_->currentData().toUInt();
    }
    return chosen;
}

void FontDialog::selectColor(quint32 color) {
    int index = color_->findData(color);
    if (index < 0) {
        // A colour the list does not name is offered as it is, so that OK keeps it.
        const int custom = int(std::size(kColors));
        if (color_->count() == custom) color_->addItem(tr("Custom"));
        color_->setItemData(custom, color);
        color_->setItemIcon(custom, swatch(color));
        index = custom;
    }
    color_->setCurrentIndex(index);
    showColorInSample();  // also when the index was already this one
}

void FontDialog::showColorInSample() {
    // As in the Windows dialog. The sample is Qt's, found by the name Qt gives it.
    auto *sample = chooser_->findChild<QWidget *>(QStringLiteral("qt_fontDialog_sampleEdit"));
    if (!sample) return;
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Text, toColor(color_->currentData().toUInt()));
    sample->setPalette(palette);
}

bool FontDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == chooser_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool closes = key->matches(QKeySequence::Cancel) || key->key() == Qt::Key_Return ||
                            key->key() == Qt::Key_Enter;
        if (closes) {
            keyPressEvent(key);  // this dialog's default button, or reject()
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace platform
