/*
 * Works out the top-left at which the centres of two frames coincide, then moves the dialog there.
 */
#include "placement.h"

#include <QWidget>

QPoint CentredPosition(const QRect &ownerFrame, const QSize &dialogOuter,
                       const platform::Twips &twips) {
    // In pixel terms, an owner at 100, 800 wide, and a dialog 200 wide give 100 + 400 - 100 = 400.
    const double left = twips.fromPixelsX(ownerFrame.x()) +
                        twips.fromPixelsX(ownerFrame.width()) / 2 -
                        twips.fromPixelsX(dialogOuter.width()) / 2;
    const double top = twips.fromPixelsY(ownerFrame.y()) +
                       twips.fromPixelsY(ownerFrame.height()) / 2 -
                       twips.fromPixelsY(dialogOuter.height()) / 2;
    return {twips.toPixelsX(left), twips.toPixelsY(top)};
}

void CentreOn(QWidget &dialog, const QWidget &owner) {
    const QSize ownerFrameMargins = owner.frameGeometry().size() - owner.geometry().size();
    dialog.move(CentredPosition(owner.frameGeometry(), dialog.size() + ownerFrameMargins,
                                platform::Twips(owner)));
}
