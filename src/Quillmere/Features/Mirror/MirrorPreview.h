#pragma once

#include "Platform/Camera.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

class MirrorModel;

/// The live camera picture of the mirror page, mirrored like a mirror and filling the item
/// (cropped to keep its proportions). Frames come from the model's camera while it runs.
class MirrorPreview : public QQuickPaintedItem, public Platform::CameraPreview {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MirrorModel* model READ model WRITE setModel NOTIFY modelChanged)
    /// The picture is cut to a rounded rectangle of this corner radius.
    Q_PROPERTY(double radius MEMBER m_radius NOTIFY radiusChanged)
    /// A frame has been shown.
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)

public:
    explicit MirrorPreview(QQuickItem* parent = nullptr);
    ~MirrorPreview() override;

    MirrorModel* model() const { return m_model; }
    void setModel(MirrorModel* model);
    bool hasFrame() const { return !m_image.isNull(); }

    void paint(QPainter* painter) override;
    void showFrame(const QImage& frame) override;

signals:
    void modelChanged();
    void hasFrameChanged();
    void radiusChanged();

private:
    QPointer<MirrorModel> m_model;
    QImage m_image;
    double m_radius = 0;
};
