// A recording published to the stand-in server again and again through the publishing
// dialog's fields: the dialog shows the access code the last publication wrote, and each
// publication replaces the sections of the one before (security, author, podcast and
// server setting) instead of adding beside them, in info.xml and in the package the
// server received.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

#include "publishing/publish_text.h"
#include "publishing_road_fixture.h"

namespace {

using namespace publishing_road;

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The XML without the indentation between its elements.
std::string Compact(const std::string& xml) {
    std::string text;
    for (size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] == '>') {
            size_t next = i + 1;
            while (next < xml.size() &&
                   (xml[next] == ' ' || xml[next] == '\n' || xml[next] == '\r'))
                ++next;
            text += '>';
            if (next < xml.size() && xml[next] == '<') {
                i = next - 1;
                continue;
            }
            continue;
        }
        text += xml[i];
    }
    return text;
}

// A child of the dialog by its kind and id (the title's label and the access code share one).
template <typename T>
T* Field(wxWindow& dialog, int id) {
    for (wxWindow* child : dialog.GetChildren())
        if (child->GetId() == id)
            if (auto* control = dynamic_cast<T*>(child)) return control;
    return nullptr;
}

// A radio button of the security box chosen as a click chooses it.
void Choose(wxWindow& dialog, int id) {
    auto* radio = Field<wxRadioButton>(dialog, id);
    ASSERT_NE(radio, nullptr) << id;
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(event);
}

class RepublishTest : public PublishRoadTest {
protected:
    // One publication of the work folder's recording with the dialog filled by `fill` on
    // top of what Confirm types; the package's info.xml once the upload is done.
    std::string PublishOnce(WorkFolder& work, std::function<void(GeneralInfoDialog&)> fill) {
        EXPECT_TRUE(s_server->Reset());
        Config(::Config(kGroups));
        fs::remove_all(fs::path(Root().Path()) / "upload_store");
        m_prompts.dialog = Confirm(std::move(fill));
        const int published = Publish(work.Document());
        EXPECT_EQ(published, 1) << (m_box.shown.empty() ? "" : m_box.shown.back());
        if (published != 1) return std::string();
        EXPECT_TRUE(WaitUploaded());
        return Compact(ReceivedInfoXml());
    }
};

TEST_F(RepublishTest, EachPublicationReplacesTheSectionsOfTheOneBefore) {
    WorkFolder work(InfoXml("C-1", {{{"1", "first notes"}}}));

    // First: an access code typed into the dialog.
    std::string received = PublishOnce(work, [](GeneralInfoDialog& dialog) {
        Choose(dialog, GeneralInfoDialog::ID_ACCESS_CODE_RADIO);
        Field<wxTextCtrl>(dialog, GeneralInfoDialog::ID_ACCESS_CODE)->ChangeValue("first-code");
    });
    EXPECT_EQ(ElementText(work.Document(), "Info/Course/Security/Type"), "accesscode");
    EXPECT_EQ(Utf8(player::DecryptText(wxString::FromUTF8(
                  ElementText(work.Document(), "Info/Course/Security/AccessCode")))),
              "first-code");

    // Again: the dialog shows that code chosen; a new one typed over it, another display
    // name and the MP4 podcast left out.
    bool codeChosen = false;
    std::string codeShown;
    received = PublishOnce(work, [&](GeneralInfoDialog& dialog) {
        codeChosen =
            Field<wxRadioButton>(dialog, GeneralInfoDialog::ID_ACCESS_CODE_RADIO)->GetValue();
        auto* code = Field<wxTextCtrl>(dialog, GeneralInfoDialog::ID_ACCESS_CODE);
        codeShown = Utf8(code->GetValue());
        code->ChangeValue("second-code");
        Field<wxTextCtrl>(dialog, GeneralInfoDialog::ID_AUTHOR)->ChangeValue("Jo Roe");
        Field<wxCheckBox>(dialog, GeneralInfoDialog::ID_MP4)->SetValue(false);
    });
    EXPECT_TRUE(codeChosen);
    EXPECT_EQ(codeShown, "first-code");
    const std::string info = work.InfoText();
    for (const std::string& text : {info, received}) {
        SCOPED_TRACE(text);
        for (const char* section :
             {"<Security>", "<AccessCode>", "<Author>", "<Podcast>", "<ServerSetting>"})
            EXPECT_EQ(Count(text, section), 1u) << section;
        EXPECT_EQ(Count(text, "Jo Doe"), 0u);
        EXPECT_NE(text.find("<DisplayName>Jo Roe</DisplayName>"), std::string::npos);
        EXPECT_NE(text.find("<MP4>0</MP4>"), std::string::npos);
    }
    EXPECT_EQ(Utf8(player::DecryptText(wxString::FromUTF8(
                  ElementText(work.Document(), "Info/Course/Security/AccessCode")))),
              "second-code");

    // Company groups in place of the code: the code goes; then other groups in place of
    // those; then no security at all, which leaves only its type.
    struct Step {
        const char* name;
        std::function<void(GeneralInfoDialog&)> fill;
        const char* security;
    } steps[] = {
        {"groups 12 and 20",
         [](GeneralInfoDialog& dialog) {
             Choose(dialog, GeneralInfoDialog::ID_COMPANY);
             for (int row = 0; row < dialog.GetRowCount(); ++row) dialog.CheckRow(row, row >= 1);
         },
         "<Security><Groups><Group><Name>Acme</Name><ID>20</ID></Group><Group><Name>Staff</"
         "Name><ID>12</ID>"
         "</Group></Groups><GroupCount>2</GroupCount><Type>group</Type></Security>"},
        {"group 7",
         [](GeneralInfoDialog& dialog) {
             Choose(dialog, GeneralInfoDialog::ID_COMPANY);
             for (int row = 0; row < dialog.GetRowCount(); ++row) dialog.CheckRow(row, row == 0);
         },
         "<Security><Groups><Group><Name>Sales</Name><ID>7</ID></Group></Groups><GroupCount>1</"
         "GroupCount>"
         "<Type>group</Type></Security>"},
        {"none", [](GeneralInfoDialog& dialog) { Choose(dialog, GeneralInfoDialog::ID_NONE); },
         "<Security><Type>none</Type></Security>"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        received = PublishOnce(work, step.fill);
        EXPECT_EQ(ElementXml(work.Document(), "Info/Course/Security"), step.security);
        EXPECT_EQ(Count(received, "<Security>"), 1u);
        EXPECT_NE(received.find(step.security), std::string::npos) << received;
        EXPECT_EQ(Count(received, "<Author>"), 1u);
    }
}

// The course information cannot be saved (info.xml has become a folder): the road fails
// before anything goes out, and the LMS block of the earlier publication, taken out for
// the writer, is back in the document, although the author section that followed it was
// replaced by the writer meanwhile.
TEST_F(RepublishTest, AFailedWriteGivesTheEarlierLmsBlockBack) {
    std::string xml = InfoXml("C-1", {{{"1", "n"}}});
    xml.replace(
        xml.find("<Info>"), 6,
        "<Info><BB><CourseID>old</CourseID></BB><Author><ID>1</ID><Name>jo</Name></Author>");
    WorkFolder work(xml);
    fs::remove(work.Path() / "info.xml");
    fs::create_directory(work.Path() / "info.xml");
    Config(::Config(kGroups));
    m_prompts.dialog = Confirm();
    EXPECT_EQ(Publish(work.Document()), 0);
    EXPECT_EQ(ElementText(work.Document(), "Info/BB/CourseID"), "old");
    EXPECT_EQ(Count(ElementXml(work.Document(), "Info"), "<BB>"), 1u);
    EXPECT_TRUE(Operations(*s_server, "check_content_exist").empty());
}

}  // namespace
