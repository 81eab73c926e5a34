/*
 * Tests the document manager and system variables. The first test follows drawings through
 * creation, activation, locking and closing and compares the order of the notifications a Recorder
 * reactor logs. The second sets and reads variables that belong to one drawing or to the session,
 * checks type conversion and refusals, registers computed variables with get and set functions,
 * and shows that closing drawings drops their values. Short, Real and GetReal build and read the
 * resbuf values these calls take.
 */
#include "host_fixture.h"
#include "platform/cad/db_database.h"
#include "platform/cad/db_entity.h"
#include "platform/cad/system_variables.h"

namespace {

class DocumentTest : public HostTest {};

// Logs each notification with the drawing's title, so the whole sequence is compared in one step.
struct Recorder : AcApDocManagerReactor {
    void documentCreated(AcApDocument* d) override { log.push_back("created " + std::string(d->docTitle())); }
    void documentActivated(AcApDocument* d) override { log.push_back("activated " + std::string(d->docTitle())); }
    void documentToBeDestroyed(AcApDocument* d) override { log.push_back("destroyed " + std::string(d->docTitle())); }
    std::vector<std::string> log;
};

resbuf Short(int v) {
    resbuf rb{};
    rb.restype = RTSHORT;
    // Narrowed to short because rint holds a short; every value used here fits.
    rb.resval.rint = static_cast<short>(v);
    return rb;
}

resbuf Real(double v) {
    resbuf rb{};
    rb.restype = RTREAL;
    rb.resval.rreal = v;
    return rb;
}

// Fails the test when the variable is unknown or not a real, naming the variable in the message.
double GetReal(const char* name) {
    resbuf rb{};
    EXPECT_EQ(acedGetVar(name, &rb), RTNORM) << name;
    EXPECT_EQ(rb.restype, RTREAL) << name;
    return rb.resval.rreal;
}

TEST_F(DocumentTest, ManagerOpensActivatesLocksAndClosesWithItsReactorsTold) {
    Recorder recorder;
    acDocManager->addReactor(&recorder);
    // No drawing is open when the fixture starts.
    EXPECT_EQ(curDoc(), nullptr);
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    AcApDocument* one = curDoc();
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    AcApDocument* two = curDoc();
    // New drawings are numbered through the session.
    std::string t1 = one->docTitle(), t2 = two->docTitle();
    EXPECT_EQ(t1.rfind("Drawing", 0), 0u);
    EXPECT_NE(t1, t2);
    // The newest drawing becomes current, and its database becomes the working one.
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), two->database());

    ASSERT_EQ(acDocManager->activateDocument(one), Acad::eOk);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), one->database());

    // A drawing that cannot be read changes nothing.
    EXPECT_NE(acDocManager->appContextOpenDocument("C:\\nowhere\\x.dwg"), Acad::eOk);
    EXPECT_EQ(acDocManager->appContextOpenDocument(""), Acad::eInvalidInput);
    EXPECT_EQ(acDocManager->documentCount(), 2);
    EXPECT_EQ(curDoc(), one);

    // Locks nest: two locks need two unlocks before the mode is kNone again, and a third unlock is
    // refused.
    EXPECT_EQ(acDocManager->lockDocument(one), Acad::eOk);
    EXPECT_EQ(acDocManager->lockDocument(one), Acad::eOk);
    EXPECT_EQ(one->lockMode(), AcAp::kWrite);
    EXPECT_EQ(acDocManager->unlockDocument(one), Acad::eOk);
    EXPECT_EQ(acDocManager->unlockDocument(one), Acad::eOk);
    EXPECT_EQ(one->lockMode(), AcAp::kNone);
    EXPECT_EQ(acDocManager->unlockDocument(one), Acad::eNotApplicable);

    // Closing the current drawing makes the last opened one current and active.
    ASSERT_EQ(acDocManager->closeDocument(one), Acad::eOk);
    EXPECT_EQ(curDoc(), two);
    // A drawing already closed can no longer be named.
    EXPECT_EQ(acDocManager->closeDocument(one), Acad::eInvalidInput);
    acDocManager->closeAll();
    EXPECT_EQ(curDoc(), nullptr);
    acDocManager->removeReactor(&recorder);
    // Each creation is followed by its activation; closing one logs its destruction and then two's
    // activation, and closeAll destroys two without activating anything.
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"created " + t1, "activated " + t1, "created " + t2, "activated " + t2,
                                        "activated " + t1, "destroyed " + t1, "activated " + t2, "destroyed " + t2}));
}

TEST_F(DocumentTest, SystemVariablesAreTypedPerDrawingOrPerSession) {
    acDocManager->appContextNewDocument(nullptr);
    AcApDocument* one = curDoc();
    acDocManager->appContextNewDocument(nullptr);
    AcApDocument* two = curDoc();

    resbuf v = Real(500);
    // USERR1 is set while two is current, so the value belongs to two.
    ASSERT_EQ(acedSetVar("userr1", &v), RTNORM);
    resbuf s{};
    s.restype = RTSTR;
    s.resval.rstring = const_cast<char*>("D:\\OUT\\CITY.MPJ");
    ASSERT_EQ(acedSetVar("Users4", &s), RTNORM);
    acDocManager->activateDocument(one);
    EXPECT_EQ(GetReal("USERR1"), 0.0) << "saved in the drawing: each has its own";
    resbuf got{};
    ASSERT_EQ(acedGetVar("USERS4", &got), RTNORM);
    EXPECT_STREQ(got.resval.rstring, "D:\\OUT\\CITY.MPJ") << "session variables are shared";
    acutDelString(got.resval.rstring);
    acDocManager->activateDocument(two);
    EXPECT_EQ(GetReal("USERR1"), 500.0);
    platform::cad::VariableValue saved;
    // GetDrawingVariable reads a drawing's saved value directly and refuses session variables such
    // as CMDECHO.
    ASSERT_TRUE(platform::cad::GetDrawingVariable(two->database(), "userr1", saved));
    EXPECT_EQ(saved.real, 500.0);
    EXPECT_FALSE(platform::cad::GetDrawingVariable(two->database(), "CMDECHO", saved));
    // One value with the database's own, which the drawing's header is written from.
    EXPECT_EQ(two->database()->userr1(), 500.0);
    // Set through one's database while two is current, it shows as LTSCALE once one is active.
    EXPECT_EQ(one->database()->setLtscale(0.25), Acad::eOk);
    acDocManager->activateDocument(one);
    EXPECT_EQ(GetReal("LTSCALE"), 0.25);
    acDocManager->activateDocument(two);

    // Whole numbers are taken for reals; the reverse, ranges and unknown names are refused.
    resbuf whole = Short(3);
    // The short 3 is taken as 3.0 for the real LTSCALE.
    EXPECT_EQ(acedSetVar("LTSCALE", &whole), RTNORM);
    EXPECT_EQ(GetReal("ltscale"), 3.0);
    resbuf zero = Real(0);
    // LTSCALE refuses 0, OSMODE a real and CMDECHO the value 2, each with RTREJ; unknown names
    // give RTERROR instead.
    EXPECT_EQ(acedSetVar("LTSCALE", &zero), RTREJ);
    resbuf two5 = Real(2.5);
    EXPECT_EQ(acedSetVar("OSMODE", &two5), RTREJ);
    resbuf big = Short(2);
    EXPECT_EQ(acedSetVar("CMDECHO", &big), RTREJ);
    resbuf ps = Short(0);
    EXPECT_EQ(acedSetVar("pickstyle", &ps), RTNORM);
    ASSERT_EQ(acedGetVar("PICKSTYLE", &got), RTNORM);
    EXPECT_EQ(got.restype, RTSHORT);
    EXPECT_EQ(got.resval.rint, 0);
    EXPECT_EQ(acedGetVar("NOSUCHVAR", &got), RTERROR);
    EXPECT_EQ(acedSetVar("NOSUCHVAR", &ps), RTERROR);

    // A module of the host adds a computed variable with a getter and a setter.
    static double size = 20;
    platform::cad::VariableDefinition view;
    view.name = "VIEWSIZE";
    view.initial.type = RTREAL;
    view.get = [] {
        platform::cad::VariableValue value;
        value.type = RTREAL;
        value.real = size;
        return value;
    };
    // The setter stores the value and returns true to accept it.
    view.set = [](const platform::cad::VariableValue& value) {
        size = value.real;
        return true;
    };
    platform::cad::RegisterSystemVariable(view);
    EXPECT_EQ(GetReal("viewsize"), 20.0);
    resbuf newSize = Real(80);
    EXPECT_EQ(acedSetVar("VIEWSIZE", &newSize), RTNORM);
    EXPECT_EQ(size, 80.0);
    platform::cad::VariableDefinition ro = view;
    ro.name = "VIEWCTR";
    // The copy keeps the getter and setter, but as read-only it refuses every set with RTREJ.
    ro.readOnly = true;
    platform::cad::RegisterSystemVariable(ro);
    EXPECT_EQ(acedSetVar("VIEWCTR", &newSize), RTREJ);

    // Closing a drawing forgets its values: a new drawing starts from the defaults.
    acDocManager->closeAll();
    // After closeAll the new drawing reads USERR1 as 0, not the 500 set earlier.
    acDocManager->appContextNewDocument(nullptr);
    EXPECT_EQ(GetReal("USERR1"), 0.0);
}

}  // namespace
