#pragma once

#include "platform/controllers/MediaPicker.h"
#include "platform/controllers/ModalPanel.h"

class Button;
class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoWidget;

// The camera picker: the live picture of the default camera with "拍照" and "取消" under it. The
// picture as taken (no editing) is answered once; a cancel or a camera that fails answers a null
// picture.
class CameraCaptureView : public ModalPanel
{
    Q_OBJECT
public:
    explicit CameraCaptureView(MediaPicker::PictureDone done);
    ~CameraCaptureView() override;

protected:
    void layoutPanel() override;

private:
    void answer(const QImage &picture);

    MediaPicker::PictureDone m_done;
    QMediaCaptureSession *m_session;
    QCamera *m_camera;
    QImageCapture *m_capture;
    QVideoWidget *m_preview;
    Button *m_shutter;
    Button *m_cancel;
    bool m_answered = false;
};
