#include <gtest/gtest.h>

#include "platform/core/services.h"

namespace {

using namespace platform;

TEST(Services, ScopedServicesNestAndRestore) {
    RecordingServices outer;
    RecordingServices inner;
    {
        ScopedServices a(outer);
        {
            ScopedServices b(inner);
            Services().MessageBox({"innen", "", MessageIcon::None, MessageButtons::Ok, nullptr});
        }
        // The inner scope has ended, so this request must reach outer again; a missing restore
        // would show up as two messages in inner.
        Services().MessageBox({"außen", "", MessageIcon::None, MessageButtons::Ok, nullptr});
    }
    ASSERT_EQ(inner.messages.size(), 1u);
    EXPECT_EQ(inner.messages[0].text, "innen");
    ASSERT_EQ(outer.messages.size(), 1u);
    EXPECT_EQ(outer.messages[0].text, "außen");
}

TEST(Services, RecordingAnswersInOrderThenDefaults) {
    RecordingServices services;
    services.SetNextAnswer(IDNO);
    services.SetNextAnswer(IDCANCEL);
    const MessageBoxRequest question{"?", "", MessageIcon::Warning, MessageButtons::YesNoCancel,
                                     nullptr};
    EXPECT_EQ(services.MessageBox(question), IDNO);
    EXPECT_EQ(services.MessageBox(question), IDCANCEL);
    // Both queued answers are used up, so the default for the button set applies: Yes for
    // YesNoCancel, No for YesNo.
    EXPECT_EQ(services.MessageBox(question), IDYES);
    EXPECT_EQ(services.MessageBox({"?", "", MessageIcon::None, MessageButtons::YesNo, nullptr}),
              IDNO);
    EXPECT_EQ(services.messages.size(), 4u);

    services.SetNextFileName(std::string("/tmp/a.zmr"));
    services.SetNextFileName(std::nullopt);
    EXPECT_EQ(services.GetSaveFileName({}), "/tmp/a.zmr");
    // The queued nullopt stands for a cancelled dialog; the next call finds the queue empty and
    // gives the same result.
    EXPECT_EQ(services.GetOpenFileName({}), std::nullopt);
    EXPECT_EQ(services.GetOpenFileName({}), std::nullopt);
    EXPECT_EQ(services.fileDialogs.size(), 3u);
}

}  // namespace
