#include "LoadProgressView.h"
#include "DatabaseLoader.h"
#include "KSLanHandle.h"
#include "ModelRegistry.h"
#include "ShippedLanguage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The real progress dialog runs modally while the workers load and closes itself when
// the run ends.
TEST(LoadProgressViewTest, ModalProgressEndsWithTheRun) {
    QTemporaryDir temp;
    const std::string settings = temp.filePath("setting.ini").toStdString();
    CKSLanHandle lan;
    LoadShippedLanguage(lan, settings);
    CDatabaseLoader& loader = CDatabaseLoader::Instance();
    loader.SetLanguage(&lan);
    std::string state;
    ASSERT_TRUE(loader.LoadMachineList(ZOR_FIXTURE_PROGRAM, state)) << state;
    loader.PrepareFileLists("EN", ZOR_FIXTURE_PROGRAM);

    CLoadProgressView progress("ZorStudio");
    EXPECT_TRUE(loader.LoadModel("ALPHA", &progress, nullptr));
    EXPECT_TRUE(CModelRegistry::Instance().IsModelLoaded("ALPHA"));
    loader.Clear();
}

} // namespace
