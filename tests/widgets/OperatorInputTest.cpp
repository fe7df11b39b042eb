// Widgets the operator moves: the change signals must report operator moves only, because the
// live window turns every one of them into a command to the engine.
#include "widgets/LinearGauge.h"
#include "widgets/Selector.h"
#include "widgets/ToggleSwitch.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Each test runs once with a vertical lever and once with a horizontal one.
class LeverTest : public ::testing::TestWithParam<Qt::Orientation> {
protected:
    void SetUp() override
    {
        lever.SetOrientation(GetParam());
        // Operator input is switched on here because a new lever starts in DisplayOnly mode, as
        // the test below checks.
        lever.SetInputMode(LinearGauge::OperatorDrag);
        // The long side, 300 pixels, always runs along the lever's orientation.
        lever.resize(GetParam() == Qt::Vertical ? QSize(90, 300) : QSize(300, 90));
        lever.show();
        // The test waits until the window is exposed so that synthetic mouse events reach a mapped
        // widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&lever));
    }
    // Turns a scale value into the widget pixel where that value lies, so the tests work for
    // either orientation and size.
    QPoint At(double value) const { return lever.PointForValue(value).toPoint(); }

    LinearGauge lever;
    // Members are built in the order they are declared, so lever exists before the spies connect
    // to it.
    QSignalSpy changed{&lever, &LinearGauge::ValueChanged};
    // From the tests below, committed fires once when an operator gesture ends, and changed fires
    // at every step of the gesture.
    QSignalSpy committed{&lever, &LinearGauge::ValueCommitted};
};

TEST_P(LeverTest, ProgramValuesRaiseNothingAndAreLimitedToTheScale)
{
    struct Case {
        double set;
        double shown;
    };
    // The scale runs from 0 to 100: 150 is held at 100 and -5 at 0. 37.5 is kept as it is, so
    // program values are not snapped to the step.
    for (const Case& c : {Case{60, 60}, Case{150, 100}, Case{-5, 0}, Case{37.5, 37.5}}) {
        lever.SetValue(c.set);
        EXPECT_DOUBLE_EQ(lever.Value(), c.shown) << c.set;
    }
    lever.SetInputMode(LinearGauge::DisplayOnly);
    // Neither input mode signals program changes, so both spies must still be empty.
    lever.SetValue(12);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(committed.count(), 0);
}

TEST_P(LeverTest, DragReportsEachStepAndCommitsTheFinalValueOnRelease)
{
    lever.SetValue(0);
    // The press lands on the knob at 0, where the lever already is, so no change is reported.
    QTest::mousePress(&lever, Qt::LeftButton, {}, At(0));
    EXPECT_EQ(changed.count(), 0) << "pressing on the knob does not move it";
    // These move events are built by hand so that they carry LeftButton as a held button, the way
    // a drag does.
    QMouseEvent move1(QEvent::MouseMove, At(30), lever.mapToGlobal(At(30)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&lever, &move1);
    QMouseEvent move2(QEvent::MouseMove, At(60), lever.mapToGlobal(At(60)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&lever, &move2);
    EXPECT_EQ(committed.count(), 0) << "nothing committed while the button is held";
    QTest::mouseRelease(&lever, Qt::LeftButton, {}, At(60));

    // The moves at 30 and 60 each report a change. A tolerance of 1 allows for pixel rounding.
    ASSERT_GE(changed.count(), 2);
    EXPECT_NEAR(changed.first().at(0).toDouble(), 30, 1);
    EXPECT_NEAR(changed.last().at(0).toDouble(), 60, 1);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_DOUBLE_EQ(committed.first().at(0).toDouble(), lever.Value());
    EXPECT_NEAR(lever.Value(), 60, 1);
    // A value set by the operator snaps to the step, so it is a whole number.
    EXPECT_DOUBLE_EQ(lever.Value(), std::round(lever.Value())) << "operator values snap to the step";
}

TEST_P(LeverTest, ClickOnTheTrackMovesTheLeverThere)
{
    // A click on the track jumps the lever there and counts as one finished gesture: one change
    // and one commit.
    QTest::mouseClick(&lever, Qt::LeftButton, {}, At(75));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_NEAR(lever.Value(), 75, 1);
    EXPECT_EQ(committed.count(), 1);
}

TEST_P(LeverTest, KeysStepTheLeverWithinTheScale)
{
    struct Case {
        double start;
        Qt::Key key;
        double expected;
    };
    // The arrow keys move the lever by 1 and Page Up and Page Down by 10, held within the scale:
    // 95 + 10 gives 100 and 3 - 10 gives 0. Home and End go to the two ends. Up and Right both
    // raise the value.
    const Case cases[] = {
        {50, Qt::Key_Up, 51},       {50, Qt::Key_Right, 51},     {50, Qt::Key_Down, 49},   {50, Qt::Key_Left, 49},
        {50, Qt::Key_PageUp, 60},   {50, Qt::Key_PageDown, 40},  {95, Qt::Key_PageUp, 100}, {3, Qt::Key_PageDown, 0},
        {42, Qt::Key_Home, 0},      {42, Qt::Key_End, 100},
    };
    lever.setFocus();
    for (const Case& c : cases) {
        lever.SetValue(c.start);
        // The spies are cleared so that each case counts only the signals of its own key.
        changed.clear();
        committed.clear();
        QTest::keyClick(&lever, c.key);
        EXPECT_DOUBLE_EQ(lever.Value(), c.expected) << c.start << " key " << c.key;
        ASSERT_EQ(changed.count(), 1) << c.start << " key " << c.key;
        EXPECT_DOUBLE_EQ(changed.first().at(0).toDouble(), c.expected);
        ASSERT_EQ(committed.count(), 1);
    }
    // At 100, Up cannot move the lever any further.
    lever.SetValue(100);
    changed.clear();
    QTest::keyClick(&lever, Qt::Key_Up);
    EXPECT_EQ(changed.count(), 0) << "a key that cannot move the lever reports nothing";
}

TEST_P(LeverTest, DisplayModeIgnoresTheOperator)
{
    EXPECT_EQ(LinearGauge().InputMode(), LinearGauge::DisplayOnly) << "nothing moves a lever before its window hands it over";
    lever.SetValue(20);
    lever.SetInputMode(LinearGauge::DisplayOnly);
    // In display mode the lever takes no keyboard focus.
    EXPECT_EQ(lever.focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(&lever, Qt::LeftButton, {}, At(80));
    QTest::keyClick(&lever, Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(lever.Value(), 20);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(committed.count(), 0);

    // After switching back, the same click moves the lever again.
    lever.SetInputMode(LinearGauge::OperatorDrag);
    QTest::mouseClick(&lever, Qt::LeftButton, {}, At(80));
    EXPECT_NEAR(lever.Value(), 80, 1);
    EXPECT_EQ(changed.count(), 1);
}

TEST_P(LeverTest, SwitchingToDisplayModeEndsADrag)
{
    lever.SetValue(10);
    QTest::mousePress(&lever, Qt::LeftButton, {}, At(40));
    lever.SetInputMode(LinearGauge::DisplayOnly); // the poll loop takes the lever back
    // The program value set during the held press is the one that stays.
    lever.SetValue(25);
    QMouseEvent move(QEvent::MouseMove, At(90), lever.mapToGlobal(At(90)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&lever, &move);
    QTest::mouseRelease(&lever, Qt::LeftButton, {}, At(90));
    EXPECT_DOUBLE_EQ(lever.Value(), 25);
    // The press at 40 moved the lever from 10 and was the only change. The later move and release
    // do nothing.
    EXPECT_EQ(changed.count(), 1) << "only the press before the mode change";
}

INSTANTIATE_TEST_SUITE_P(Orientations, LeverTest, ::testing::Values(Qt::Vertical, Qt::Horizontal));

TEST(ToggleSwitch, OperatorClicksAndKeysFlipTheStateProgramChangesRaiseNothing)
{
    ToggleSwitch toggle;
    toggle.resize(120, 120);
    toggle.show();
    QSignalSpy toggled(&toggle, &ToggleSwitch::Toggled);
    QSignalSpy clicked(&toggle, &ToggleSwitch::Clicked);
    bool stateSeenByClickHandler = false;
    // A direct connection runs during the emission, so this records the state at the moment
    // Clicked is emitted.
    QObject::connect(&toggle, &ToggleSwitch::Clicked, [&] { stateSeenByClickHandler = toggle.IsOn(); });

    toggle.SetOn(true);
    toggle.SetOn(false);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(clicked.count(), 0);

    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_TRUE(toggle.IsOn());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.first().at(0).toBool());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(stateSeenByClickHandler) << "the click handler reads the new state";

    toggle.setFocus();
    // Space flips the switch back off. The click count is checked further down.
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(toggled.count(), 2);

    // A press that is released outside the switch is no click.
    QTest::mousePress(&toggle, Qt::LeftButton, {}, QPoint(60, 60));
    QTest::mouseRelease(&toggle, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_FALSE(toggle.IsOn());
    // Space also emitted Clicked, so the count was already 2, and the release outside the switch
    // adds nothing.
    EXPECT_EQ(clicked.count(), 2);

    // Qt does not deliver mouse events to a disabled widget, so the click cannot flip it.
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_FALSE(toggle.IsOn());
}

TEST(Selector, OperatorTurnsReportThePositionProgramTurnsAndDisplayModeDoNot)
{
    Selector selector;
    selector.SetPositionCaption(0, "Off");
    selector.SetPositionCaption(1, "Run");
    selector.SetPositionCaption(2, "AutoOff");
    EXPECT_EQ(selector.InputMode(), Selector::DisplayOnly) << "nothing moves it before the window hands it over";
    selector.SetInputMode(Selector::OperatorDrag);
    selector.resize(160, 120);
    selector.show();
    QSignalSpy changed(&selector, &Selector::PositionChanged);

    // Three captions give positions 0 to 2: 5 is held at 2 and -3 at 0. The loop leaves the
    // selector at 0.
    for (auto [set, expected] : {std::pair{1, 1}, {5, 2}, {-3, 0}}) {
        selector.SetPosition(set);
        EXPECT_EQ(selector.Position(), expected);
    }
    EXPECT_EQ(changed.count(), 0);

    // PointForPosition gives the spot that selects a position, so this click turns the selector
    // from 0 to 2.
    QTest::mouseClick(&selector, Qt::LeftButton, {}, selector.PointForPosition(2).toPoint());
    EXPECT_EQ(selector.Position(), 2);
    QTest::mouseClick(&selector, Qt::LeftButton, {}, selector.PointForPosition(1).toPoint());
    EXPECT_EQ(selector.Position(), 1);
    selector.setFocus();
    QTest::keyClick(&selector, Qt::Key_Left);
    EXPECT_EQ(selector.Position(), 0);
    QTest::keyClick(&selector, Qt::Key_Left);
    EXPECT_EQ(selector.Position(), 0);
    ASSERT_EQ(changed.count(), 3) << "the key at the end stop reports nothing";
    // The positions are reported in order: the two clicks, then the first Left. The second Left at
    // the end stop reports nothing.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 1);
    EXPECT_EQ(changed.at(2).at(0).toInt(), 0);

    selector.SetInputMode(Selector::DisplayOnly);
    QTest::mouseClick(&selector, Qt::LeftButton, {}, selector.PointForPosition(2).toPoint());
    QTest::keyClick(&selector, Qt::Key_Right);
    EXPECT_EQ(selector.Position(), 0);
    EXPECT_EQ(changed.count(), 3);
}

} // namespace
