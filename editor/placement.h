#pragma once
// Where the Key and About dialogs open: centred on the main window's outer frame,
// computed in twips and floating point, and never pulled back onto the screen, so a
// dialog over a window near the screen's edge may stand partly outside it.

#include <QPoint>
#include <QRect>
#include <QSize>

#include "twips.h"

class QWidget;

// The dialog's outer top-left, in pixels, for an owner whose outer frame is
// `ownerFrame` and a dialog whose outer size is `dialogOuter`.
QPoint CentredPosition(const QRect &ownerFrame, const QSize &dialogOuter,
                       const platform::Twips &twips);

// Moves `dialog`, not yet shown, to its centred position over `owner`. A window
// gets its frame only once it is shown, so the dialog's is taken to be the owner's.
void CentreOn(QWidget &dialog, const QWidget &owner);
