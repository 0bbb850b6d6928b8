#pragma once
// An evaluator of a keyframe store that replaces the keyframes' own easing by
// a damped spring: the value starts at the last keyframe's value and settles,
// swinging around it, at the first one's. Integrated with a fixed step of
// 1 ms, split into substeps as short as a stiff or heavily damped spring
// needs to stay stable, so reading forward frame by frame costs a constant
// number of steps. Reading backwards starts again from the last whole second
// passed (not from 0), and a settled spring takes no further steps, so a jump
// costs at most about a second of steps. Offered to native callers; the edit
// model itself never creates one.

#include "edit/ZKJsonWriter.h"
#include "edit/ZKVEVariant.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace ZKEdit {

class ZKKeyframeManagerImpl;

class ZKKeyframeTrackSpringSolver {
public:
    // x'' = −(k/m)·x − (c/m)·x', fourth-order Runge-Kutta with a fixed step.
    class SpringSolver {
    public:
        static constexpr double kStep = 0.001;  // seconds
        // Lower limits of the parameters: below them the spring never settles
        // or, for a mass of 0, divides by zero.
        static constexpr double kMinStiffness = 1;
        static constexpr double kMinDamping = 1;
        static constexpr double kMinMass = 0.1;

        SpringSolver(double k, double c, double m, const double& x0, const double& u0);

        void init(double k, double c, double m, double x0, double u0);
        void reset();
        void reset(double k, double c, double m);
        // Position at t seconds (negative times count as 0).
        double solve(double t);
        bool hasConverged() const;

        void acceleration(double x, double v, double t, double& a) const;
        void evaluate(double x, double v, double t, double& dx, double& dv) const;
        void evaluateWithDerivative(double x, double v, double t, double h, double dx0, double dv0, double& dx,
                                    double& dv) const;
        static double derivative(double d1, double d2, double d3, double d4);
        void integrate(double x, double v, double t, double h, double& outX, double& outV);
        static void interpolate(double x1, double u1, double x2, double u2, double alpha, double& x, double& u);

        double position() const { return mX; }
        double velocity() const { return mV; }
        // Runge-Kutta substeps per fixed step for the current parameters.
        int substeps() const { return mSubsteps; }
        // Runge-Kutta steps taken since the spring was made (for the tests).
        uint64_t stepsTaken() const { return mStepsTaken; }

        // h·|λ| of a substep stays below this (RK4 is stable to about 2.8).
        static constexpr double kMaxStepRate = 0.5;
        static constexpr int kMaxSubsteps = 4096;

    private:
        struct Checkpoint {
            double lastTime, accumulated, x, v, a;
            bool settled;
        };
        void setThresholds();
        void setSubsteps();
        void restart();
        // One fixed step of h made of substeps; the state stays finite.
        void step(double t);
        bool settledNow() const;

        double mK;
        double mC;
        double mM;
        double mPositionThreshold = 0;
        double mVelocityThreshold = 0;
        double mAccelerationThreshold = 0;
        double mLastTime = 0;
        double mAccumulatedTime = 0;
        double mX0;
        double mU0;
        double mX;
        double mV;
        double mA = 0;
        bool mStarted = false;
        bool mSettled = false;
        int mSubsteps = 1;
        uint64_t mStepsTaken = 0;
        // The state at each whole second passed, in time order.
        std::vector<Checkpoint> mCheckpoints;
    };

    explicit ZKKeyframeTrackSpringSolver(ZKKeyframeManagerImpl* store);
    ZKKeyframeTrackSpringSolver(const ZKKeyframeTrackSpringSolver&) = delete;
    ZKKeyframeTrackSpringSolver& operator=(const ZKKeyframeTrackSpringSolver&) = delete;
    ~ZKKeyframeTrackSpringSolver();

    void set(double stiffness, double damping, double mass);
    std::string name() const { return "Spring Solver"; }
    bool supportCurrentTrack() const;
    // The value at a time in milliseconds; null for a store without keyframes.
    ZKVEVariant read(long time);

    double stiffness() const { return mStiffness; }
    double damping() const { return mDamping; }
    double mass() const { return mMass; }

    // {"d": name, "v": {"s", "d", "m"}}.
    void toJson(ZKJsonWriter& writer) const;
    void fromJson(const rapidjson::Value& value);

private:
    SpringSolver* mSolver;
    double mStiffness = 200;
    double mDamping = 4;
    double mMass = 1;
    ZKKeyframeManagerImpl* mStore;
};

} // namespace ZKEdit
