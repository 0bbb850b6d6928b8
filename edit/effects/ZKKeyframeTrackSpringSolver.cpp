/*
 * Simulates a damped spring and uses its position as the blend factor between the first and last
 * values of a keyframe store. The evaluator's spring starts at position 1 with no speed and is
 * pulled towards 0; read() converts a track time into seconds since the first key and asks solve()
 * for the position there. solve() keeps its state between calls, so forward reads continue from
 * the previous time while backward reads restore a checkpoint or restart. That state has no lock,
 * so calls on one solver must not overlap. Changing the parameters discards the state and the
 * checkpoints.
 */
#include "edit/effects/ZKKeyframeTrackSpringSolver.h"

#include "core/Json.h"
#include "core/Log.h"
#include "edit/ZKUtilTools.h"
#include "edit/effects/ZKKeyframeManagerImpl.h"

#include <algorithm>
#include <cmath>

namespace Json = ZKVideoEngine::Core::Json;

namespace ZKEdit {

using Spring = ZKKeyframeTrackSpringSolver::SpringSolver;

// ---- the spring ----

Spring::SpringSolver(double k, double c, double m, const double& x0, const double& u0)
    : mK(std::max(k, kMinStiffness)),
      mC(std::max(c, kMinDamping)),
      mM(std::max(m, kMinMass)),
      mX0(x0),
      mU0(u0),
      mX(x0),
      mV(u0) {
    setThresholds();
    // Needs mK, mC and mM already limited, since it divides by the mass.
    setSubsteps();
}

void Spring::setSubsteps() {
    // The fastest rate of the linear system x' = v, v' = −(k/m)x − (c/m)v:
    // the larger root magnitude when overdamped, sqrt(k/m) otherwise.
    const double halfDamping = mC / (2 * mM);
    // A negative value means the spring swings. With stiffness 200, damping 4 and mass 1 it is 4 -
    // 200 = -196, so the rate is sqrt(200), about 14.1, and one substep is enough. Stiffness
    // 1000000 with damping 1 and mass 1 gives a rate of 1000 and two substeps.
    const double disc = halfDamping * halfDamping - mK / mM;
    const double rate = disc >= 0 ? halfDamping + std::sqrt(disc) : std::sqrt(mK / mM);
    const double n = std::ceil(kStep * rate / kMaxStepRate);
    // The count is limited to 1 through kMaxSubsteps before the cast, because converting a
    // non-finite or too large double to int is undefined.
    mSubsteps = std::isfinite(n) ? static_cast<int>(std::min(std::max(n, 1.0), double(kMaxSubsteps))) : kMaxSubsteps;
}

// Returns to the initial position and speed at time 0. The parameters, the substep count and
// mStarted are kept.
void Spring::restart() {
    setThresholds();
    mX = mX0;
    mV = mU0;
    mA = 0;
    mLastTime = 0;
    mAccumulatedTime = 0;
    mSettled = false;
    mCheckpoints.clear();
}

// All three limits are needed: a swinging spring passes through 0 at speed and stands still for a
// moment at its turning points. For a start position of 1 the limits are 0.00005 for position,
// 0.05 for speed and 0.0025 for acceleration.
bool Spring::settledNow() const {
    const double d = std::fabs(mX0 * 0.0001);
    return std::fabs(mX) < 0.5 * d && mV * mV < 25 * d && mA * mA < 625 * d * d;
}

void Spring::step(double t) {
    (void)t;
    const double h = kStep / mSubsteps;
    double a = 0;
    for (int i = 0; i < mSubsteps; ++i) {
        // integrate() takes position and speed by value, so writing the results back into the same
        // members is fine.
        integrate(mX, mV, t, h, mX, mV);
        a = mA;
    }
    mA = a;
    mStepsTaken += mSubsteps;
    // Past what the substeps can hold, the spring is taken as settled rather
    // than carried into NaN.
    if (!std::isfinite(mX) || !std::isfinite(mV) || !std::isfinite(mA)) {
        mX = 0;
        mV = 0;
        mA = 0;
        mSettled = true;
    }
}

void Spring::setThresholds() {
    const double d = mX0 * 0.0001;
    mPositionThreshold = 0.5 * d;
    mVelocityThreshold = 25 * d;
    mAccelerationThreshold = 625 * d * d;
}

void Spring::init(double k, double c, double m, double x0, double u0) {
    // One non-finite argument rejects the whole call, and the spring keeps its previous parameters
    // and state.
    for (double value : {k, c, m, x0, u0})
        if (!std::isfinite(value)) return;
    mK = k;
    mC = c;
    // Only the mass divides: a mass of 0 would make every step infinite.
    mM = std::max(m, kMinMass);
    mX0 = x0;
    mU0 = u0;
    setSubsteps();
    restart();
}

void Spring::reset() {
    mLastTime = 0;
    mAccumulatedTime = 0;
    mX = 0;
    mV = 0;
    mA = 0;
    mStarted = false;
    mSettled = false;
    mCheckpoints.clear();
}

void Spring::reset(double k, double c, double m) {
    // The same limits as the constructor: a mass of 0 divides by zero.
    mK = std::max(k, kMinStiffness);
    mC = std::max(c, kMinDamping);
    mM = std::max(m, kMinMass);
    setSubsteps();
    // The start position and speed are not arguments here, so the spring starts again from those
    // it already had.
    restart();
    // hasConverged() stays false until solve() is called again.
    mStarted = false;
}

void Spring::acceleration(double x, double v, double, double& a) const { a = -(mK / mM) * x - (mC / mM) * v; }

void Spring::evaluate(double x, double v, double t, double& dx, double& dv) const {
    dx = v;
    acceleration(x, v, t, dv);
}

// Gives the slopes at a trial point, reached by following the slopes dx0 and dv0 for a time h from
// x and v.
void Spring::evaluateWithDerivative(double x, double v, double t, double h, double dx0, double dv0, double& dx,
                                    double& dv) const {
    evaluate(x + dx0 * h, v + dv0 * h, t + h, dx, dv);
}

double Spring::derivative(double d1, double d2, double d3, double d4) { return (d1 + 2 * (d2 + d3) + d4) / 6; }

// One Runge-Kutta step: slopes at the start, twice at the middle and once at the end, each trial
// built on the slopes before it. derivative() weights them 1, 2, 2, 1 over 6.
void Spring::integrate(double x, double v, double t, double h, double& outX, double& outV) {
    double ax, av, bx, bv, cx, cv, dx, dv;
    evaluate(x, v, t, ax, av);
    evaluateWithDerivative(x, v, t, h * 0.5, ax, av, bx, bv);
    evaluateWithDerivative(x, v, t, h * 0.5, bx, bv, cx, cv);
    evaluateWithDerivative(x, v, t, h, cx, cv, dx, dv);
    const double rx = derivative(ax, bx, cx, dx);
    const double rv = derivative(av, bv, cv, dv);
    outX = x + rx * h;
    outV = v + rv * h;
    // This is the weighted mean acceleration over the step, not the one at its end; settledNow()
    // and hasConverged() test it.
    mA = rv;
}

void Spring::interpolate(double x1, double u1, double x2, double u2, double alpha, double& x, double& u) {
    x = (1 - alpha) * x1 + alpha * x2;
    u = (1 - alpha) * u1 + alpha * u2;
}

double Spring::solve(double t) {
    // Times before the start are the start.
    t = std::max(t, 0.0);
    mStarted = true;
    if (mLastTime > t) {
        // Back in time: from the last whole second at or before t, else from the start.
        while (!mCheckpoints.empty() && mCheckpoints.back().lastTime > t) mCheckpoints.pop_back();
        if (mCheckpoints.empty()) {
            restart();
        } else {
            const Checkpoint& c = mCheckpoints.back();
            mLastTime = c.lastTime;
            mAccumulatedTime = c.accumulated;
            mX = c.x;
            mV = c.v;
            mA = c.a;
            mSettled = c.settled;
        }
    }
    // No time has passed, so nothing is integrated; after a restart, time 0 gives the start
    // position.
    if (t == mLastTime) return mX;
    if (mSettled) {
        // A settled spring stays where it is: no further steps.
        mLastTime = t;
        return mX;
    }
    double beforeX = mX;
    double beforeV = mV;
    // Whole seconds are visited on the way, so that a later jump back
    // starts from the last one passed.
    while (mLastTime < t) {
        // Going from 0.4 to 2.5 stops at 1, 2 and 2.5, and the states at 1 and 2 are stored.
        // Adding 1 to the floor means a start exactly on a second aims for the following one.
        const double nextSecond = std::floor(mLastTime) + 1;
        const double until = std::min(t, nextSecond);
        mAccumulatedTime += until - mLastTime;
        mLastTime = until;
        // Time too short for a full step stays in mAccumulatedTime and counts towards the next
        // call.
        while (mAccumulatedTime >= kStep && !mSettled) {
            beforeX = mX;
            beforeV = mV;
            step(t);
            mAccumulatedTime -= kStep;
            if (settledNow()) mSettled = true;
        }
        if (mSettled) {
            mAccumulatedTime = 0;
            mLastTime = t;
            return mX;
        }
        // Only seconds short of the target are stored. They are appended in rising order, which
        // the search from the back at the top of solve() relies on.
        if (until == nextSecond && until < t) {
            mCheckpoints.push_back({mLastTime, mAccumulatedTime, mX, mV, mA, mSettled});
        }
    }
    const double alpha = mAccumulatedTime / kStep;
    interpolate(beforeX, beforeV, mX, mV, alpha, mX, mV);
    return mX;
}

bool Spring::hasConverged() const {
    return mStarted && std::fabs(mX) < mPositionThreshold && mV * mV < mVelocityThreshold &&
           mA * mA < mAccelerationThreshold;
}

// ---- the evaluator ----

ZKKeyframeTrackSpringSolver::ZKKeyframeTrackSpringSolver(ZKKeyframeManagerImpl* store)
    : mSolver(new SpringSolver(200, 4, 1, 1, 0)), mStore(store) {}

ZKKeyframeTrackSpringSolver::~ZKKeyframeTrackSpringSolver() { delete mSolver; }

void ZKKeyframeTrackSpringSolver::set(double stiffness, double damping, double mass) {
    // A value that is not finite would make the spring NaN and its record unreadable.
    if (!std::isfinite(stiffness) || !std::isfinite(damping) || !std::isfinite(mass)) {
        androidLogW("spring solver: parameters must be finite; kept %g, %g, %g", mStiffness, mDamping, mMass);
        return;
    }
    mStiffness = stiffness;
    mDamping = damping;
    mMass = mass;
    // The members keep the values as given while the solver raises them to its minimums: 0, 0, 0
    // is saved as zeros but runs with 1, 1 and 0.1.
    mSolver->reset(stiffness, damping, mass);
}

bool ZKKeyframeTrackSpringSolver::supportCurrentTrack() const {
    // With a single keyframe the first and last values are the same, so the spring would have
    // nothing to move between.
    return mStore != nullptr && mStore->keyframeSize() > 1;
}

ZKVEVariant ZKKeyframeTrackSpringSolver::read(long time) {
    if (mStore == nullptr) return ZKVEVariant();
    // Works on a snapshot, so the store's mutex is not held while the spring is integrated.
    const std::map<long, ZKVEKeyFrameData> keys = mStore->keyframes();
    if (keys.empty()) return ZKVEVariant();
    const long begin = keys.begin()->first;
    // With the first key at 500, time 750 asks for the position at 0.25 s. Keys between the first
    // and the last have no influence, and the time of the last key does not change the pace.
    const double s = time < begin ? mSolver->solve(0) : mSolver->solve(static_cast<double>(time - begin) / 1000.0);
    return ZKUtilTools::Lerp(keys.begin()->second.value, keys.rbegin()->second.value, static_cast<float>(s));
}

void ZKKeyframeTrackSpringSolver::toJson(ZKJsonWriter& w) const {
    w.StartObject();
    // The outer "d" holds the solver's name, while the "d" inside "v" is the damping.
    w.Key("d");
    const std::string n = name();
    w.String(n.c_str(), static_cast<rapidjson::SizeType>(n.size()));
    w.Key("v");
    w.StartObject();
    w.Key("s");
    w.Double(mStiffness);
    w.Key("d");
    w.Double(mDamping);
    w.Key("m");
    w.Double(mMass);
    w.EndObject();
    w.EndObject();
}

// Parameters that are absent default to 0, which set() accepts and the solver raises to its
// minimums.
void ZKKeyframeTrackSpringSolver::fromJson(const rapidjson::Value& value) {
    static const rapidjson::Value kNone;
    const rapidjson::Value* v = Json::member(value, "v");
    const rapidjson::Value& params = v != nullptr ? *v : kNone;
    set(Json::getDouble(params, "s", 0), Json::getDouble(params, "d", 0), Json::getDouble(params, "m", 0));
}

} // namespace ZKEdit
