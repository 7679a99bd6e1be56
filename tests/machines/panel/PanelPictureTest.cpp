// The panel's state picture: a model's own picture where its file is readable, a plain
// state box where it is missing or damaged.
#include "PanelPicture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Three cases share one folder: Run.png can be read, Fault.png holds text bytes, and no Stopped
// picture exists at all.
TEST(PanelPictureTest, MissingOrDamagedPicturesGiveWayToThePlainBox) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage run(40, 40, QImage::Format_RGB32);
    run.fill(QColor(255, 0, 255));
    ASSERT_TRUE(run.save(folder.filePath("Run.png")));
    QFile damaged(folder.filePath("Fault.png"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    damaged.close();

    CPanelPicture picture(folder.path(), false);
    picture.resize(200, 200);
    EXPECT_FALSE(picture.Picture(enPanelState::Running).isNull());
    // A file that exists but cannot be decoded gives a null pixmap, the same as a missing file.
    EXPECT_TRUE(picture.Picture(enPanelState::Fault).isNull());
    EXPECT_TRUE(picture.Picture(enPanelState::Stopped).isNull());

    // Drawn: the model's picture fills the area; otherwise the box in the state's colour.
    const auto colour = [&](enPanelState state) {
        // Only the state changes between calls; the text and the empty third argument stay the
        // same each time.
        picture.SetState(state, "x", {});
        // grab renders the widget into a pixmap without showing it, so no window is needed.
        return picture.grab().toImage().pixelColor(20, 100);
    };
    EXPECT_EQ(colour(enPanelState::Running), QColor(255, 0, 255));
    // Fault falls back to the box because its file is damaged, and Stopped because its file is
    // missing.
    EXPECT_EQ(colour(enPanelState::Fault), QColor(200, 40, 40));
    EXPECT_EQ(colour(enPanelState::Stopped), QColor(70, 110, 170));
}

TEST(PanelPictureTest, ShippedModelsHaveADistinctPictureForEveryState) {
    const enPanelState states[] = {enPanelState::Stopped, enPanelState::Running,
                                   enPanelState::Fault, enPanelState::Unknown};
    for (const char* model : {"VX410", "VX7100"}) {
        CPanelPicture picture(QString(ZOR_PROGRAM_FOLDER) + "/Pic/" + model, false);
        std::vector<QImage> images;
        for (enPanelState state : states) {
            const QPixmap pixmap = picture.Picture(state);
            ASSERT_FALSE(pixmap.isNull())
                << model << " " << CPanelPicture::PictureName(state).toStdString();
            images.push_back(pixmap.toImage());
        }
        for (size_t a = 0; a < images.size(); ++a)
            for (size_t b = a + 1; b < images.size(); ++b)
                EXPECT_NE(images[a], images[b]) << model << " " << a << " " << b;
    }
}

} // namespace
