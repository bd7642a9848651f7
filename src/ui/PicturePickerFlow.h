#pragma once

#include "net/models/TipOff.h"

#include <functional>

class QWidget;

// What every submission form does when the add tile of its picture grid is tapped: ends the
// form's editing and offers "拍照" and "从相册选择" in an action sheet. A picture from the camera
// or the library is shrunk to cover twice the screen at most, wrapped and appended to the draft,
// and then `reloadRow` runs (the form hands the draft to its grid again); a picture from the
// camera is also written to the album as taken. The library offers only as many photos as the
// draft has room for. Cancelling only closes the picker.
namespace PicturePickerFlow {
void addPictures(QWidget *form, const TipOffPtr &draft, std::function<void()> reloadRow);
}
