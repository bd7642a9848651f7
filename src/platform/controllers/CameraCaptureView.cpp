/*
 * Wires the default camera, an image capture and a preview widget into one capture session inside
 * a modal panel, with shutter and cancel buttons in a bar below. The shutter is enabled only while
 * the capture reports ready. Every outcome (a picture, a cancel, a capture or camera error) goes
 * through answer, which reports once.
 */
#include "platform/controllers/CameraCaptureView.h"
#include "platform/desktop/DesktopInput.h"

#include "platform/widgets/Button.h"
#include "platform/widgets/Fonts.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoWidget>

namespace {
// Height of the button bar under the preview; the preview takes the rest of the panel.
constexpr int BarHeight = 96;
}

CameraCaptureView::CameraCaptureView(MediaPicker::PictureDone done)
    : m_done(std::move(done))
    , m_session(new QMediaCaptureSession(this))
    , m_camera(new QCamera(QMediaDevices::defaultVideoInput(), this))
    , m_capture(new QImageCapture(this))
    , m_preview(new QVideoWidget(this))
    , m_shutter(new Button(this))
    , m_cancel(new Button(this))
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoOutput(m_preview);

    m_shutter->setTitle(QStringLiteral("拍照"));
    m_shutter->setTitleFont(Fonts::system(18));
    m_shutter->setTitleColor(Qt::white);
    m_shutter->setTitleColor(QColor(120, 120, 120), Button::Disabled);
    // Stays disabled until readyForCaptureChanged reports that the camera can shoot.
    m_shutter->setEnabled(false);
    m_cancel->setTitle(QStringLiteral("取消"));
    m_cancel->setTitleFont(Fonts::system(18));
    m_cancel->setTitleColor(Qt::white);

    connect(m_cancel, &Button::clicked, this, [this] { answer(QImage()); });
    DesktopInput::markBack(m_cancel);
    connect(m_shutter, &Button::clicked, this, [this] {
        // Disabled at once so a second click cannot start a second capture before the first one
        // answers.
        m_shutter->setEnabled(false);
        m_capture->capture();
    });
    connect(m_capture, &QImageCapture::readyForCaptureChanged, m_shutter, &Button::setEnabled);
    connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage &picture) { answer(picture); });
    connect(m_capture, &QImageCapture::errorOccurred, this, [this] { answer(QImage()); });
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error != QCamera::NoError)
            answer(QImage());
    });
    m_camera->start();
}

CameraCaptureView::~CameraCaptureView() { m_camera->stop(); }

void CameraCaptureView::layoutPanel()
{
    m_preview->setGeometry(0, 0, width(), height() - BarHeight);
    const int y = height() - BarHeight;
    m_cancel->setGeometry(0, y, 90, BarHeight);
    // Centred: with a width of 320 the shutter starts at (320 - 90) / 2 = 115.
    m_shutter->setGeometry((width() - 90) / 2, y, 90, BarHeight);
}

void CameraCaptureView::answer(const QImage &picture)
{
    // The first outcome wins; later signals, such as an error after the picture, are dropped.
    if (m_answered)
        return;
    m_answered = true;
    m_camera->stop();
    dismiss();
    if (m_done)
        m_done(picture);
}
