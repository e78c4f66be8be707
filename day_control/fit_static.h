#pragma once

// A heading whose font grows to fill its space, and the font fitting it uses.

#include <QFont>
#include <QLabel>

namespace slatecal {

/// The largest font of `face`, in steps of 5 pixels from 10, whose extent of `text` stays
/// below both `height` and `width`; the 10-pixel font when even that one does not fit. The
/// steps are bounded, so a face that does not grow cannot loop forever.
QFont CreateFitFont(const QString& face, bool bold, bool italic, const QString& text, int width,
                    int height);

/// A one-line plain-text label that refits its font to its size whenever it is resized.
class CFitStatic : public QLabel {
    Q_OBJECT
public:
    explicit CFitStatic(QWidget* parent = nullptr);

    /// Fits the font again from the event loop, as after a resize.
    void Refit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
};

} // namespace slatecal
