#pragma once

class QWidget;

// Makes the X server itself paint the window black wherever it is exposed or
// grows, before the program gets round to painting: a cover that grows with its
// monitor otherwise shows the desktop through the new part until the next
// repaint is served. Does nothing off X11.
void UseBlackWindowBackground(QWidget& window);
