#include "weapons/GunScript.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/InputManager.h"
#include "controls/ShipCameraScript.h"
#include "game/GameManager.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/time.h"
#include "vehicles/WaterVehicleScript.h"
#include "weapons/BulletScript.h"
#include "weapons/ProjectileLayers.h"

namespace iw {

namespace {
float limitCosine(float degrees) {
    return degrees == 0.0f ? GunScript::noLimit : std::cos(degrees * Mathf::Deg2Rad);
}

Vector3 horizontal(Vector3 v) {
    v.y = 0.0f;
    return v;
}

bool isZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

float squared(float x) { return x * x; }

template <class T> bool sameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

} // namespace

void GunScript::visitFields(FieldVisitor& v) {
    v.field("mode", mode);
    v.field("targetPosition", targetPosition);
    v.field("isMainGun", isMainGun);
    v.field("distanceAdjuster", distanceAdjuster);
    v.field("barrel", barrel);
    v.field("barrelOut", barrelOut);
    v.field("parentTransform", parentTransform);
    v.field("rotationSpeed", rotationSpeed);
    v.field("targetHeightDifference", targetHeightDifference);
    v.field("maxHorizontalRoattionAngle", maxHorizontalRoattionAngle);
    v.field("maxVerticalRoattionAngle", maxVerticalRoattionAngle);
    v.field("shoot", shoot);
    v.field("loadingTime", loadingTime);
    v.field("bullet", bullet);
    v.field("bulletVelocity", bulletVelocity);
    v.field("recoilForce", recoilForce);
    v.field("bulletSize", bulletSize);
    v.field("fireSoundClip", fireSoundClip);
    v.field("fireSmoke", fireSmoke);
    v.field("touchSensitivity", touchSensitivity);
}

void GunScript::awake() {
    _recoilBody = getComponentInParent<Rigidbody>();
    waterVehicle = transform()->root()->gameObject()->getComponent<WaterVehicleScript>();
    _audio = getComponent<AudioSource>();
    // The shot's sound is made now, not at the first salvo, which would stall that frame.
    AudioClip::load(fireSoundClip);
    maxHorizontalRotation = limitCosine(maxHorizontalRoattionAngle);
    maxVerticalRotation = limitCosine(maxVerticalRoattionAngle);
    if (!parentTransform) parentTransform = transform()->parent() ? transform()->parent() : transform();
    // A point 100 along the hull's bow direction, as the designers' original placement has it.
    targetPosition = firstAimDistance * parentTransform->forward();
    if (barrelOut.empty())
        Debug::log(transform()->root()->name() + ": gun " + name() + " has no muzzle (barrelOut); it cannot fire");
}

Transform* GunScript::firstMuzzle() const { return barrelOut.empty() ? nullptr : barrelOut.front().get(); }

bool GunScript::isAligned(float e) const {
    Transform* muzzle = firstMuzzle();
    return muzzle && alignedAt(*muzzle, e);
}

bool GunScript::alignedAt(const Transform& muzzle, float e) const {
    // Mostly a gun found plainly off is still so, frame after frame: that is asked first.
    return !keptOff(muzzle, e) && alignedBeyondKept(muzzle, e);
}

bool GunScript::alignedBeyondKept(const Transform& muzzle, float e) const {
    if (offTargetByPose(muzzle, e)) return false;
    const Vector3 t = Vectors::normalized(targetPosition - muzzle.position());
    return Vectors::distance(muzzle.forward(), t) < e;
}

// A computer gun tests its alignment every frame once loaded, and the hull below it moves every
// step: working the muzzle's pose out through turret and barrel each time was a good part of a
// fleet's frame. The muzzle's pose relative to the hull changes only when the turret, barrel or
// muzzle move, so it is kept, and the hull's pose gives its world pose. That differs from the
// full product in the last bits only, so it just rules out guns that are plainly off their aim
// point (by more than the rounding could explain); near the edge the exact test decides, so the
// guns fire exactly when they did.
bool GunScript::offTargetByPose(const Transform& muzzle, float e) const {
    const Transform* hull = nullptr;
    const std::uint64_t version = _muzzlePath.versionBelowRoot(muzzle, &hull);
    return offTargetAgain(muzzle, e, hull, version);
}

// Changes nothing the answer of a later test depends on (a walk only brings the kept path up to
// date), so it can be asked before anything else. Bounds are kept only with a known pose; the
// gun's own fields are tested before the muzzle's path is read.
bool GunScript::keptOff(const Transform& muzzle, float e) const {
    const MuzzleInHull& kept = _muzzleInHull;
    if (!kept.bounded || kept.muzzle != &muzzle) return false;
    const Transform* hull = nullptr;
    const std::uint64_t version = _muzzlePath.versionBelowRoot(muzzle, &hull);
    return kept.hull == hull && kept.version == version && stillOff(*hull, e);
}

bool GunScript::offTargetAgain(const Transform& muzzle, float e, const Transform* hull,
                               std::uint64_t version) const {
    MuzzleInHull& kept = _muzzleInHull;
    if (kept.muzzle != &muzzle || kept.hull != hull || kept.version != version) {
        // Moved: a gun that is laying turns every frame, and would never reuse the pose it kept.
        kept = {&muzzle, hull, version}; // neither known nor bounded
        return false;
    }
    if (!kept.known) { // still since the last test: keep the pose the exact test works out anyway
        _muzzlePose.position = hull->inverseTransformPoint(muzzle.position());
        _muzzlePose.forward = hull->inverseTransformDirection(muzzle.forward());
        kept.known = true;
        return false;
    }
    kept.bounded = false; // or no longer off by its bounds: alignedAt or update has asked
    const Vector3 hullPosition = hull->position();
    const Vector3 p = hull->transformPoint(_muzzlePose.position);
    const Vector3 f = hull->rotation() * _muzzlePose.forward;
    const Vector3 toTarget = targetPosition - p;
    const float range = Vectors::magnitude(toTarget);
    const float slack =
        positionSlack * (Vectors::magnitude(hullPosition) + Vectors::magnitude(p - hullPosition) + 1.0f);
    if (range <= 4.0f * slack) return false; // the aim point is at the muzzle: let the exact test say
    const float excess = Vectors::distance(f, toTarget / range) - (e + directionSlack + 4.0f * slack / range);
    if (!(excess > 0.0f)) return false;
    keepMargin(*hull, e, range, slack, excess);
    return true;
}

// A gun that is plainly off its aim point stays off for many frames while its hull turns a few
// degrees a second. How far it is off bounds how far the hull may move before the test can come
// out otherwise: a hull rotation that moves its quaternion by dq turns the muzzle's forward by at
// most 2|dq| and swings the muzzle (L from the hull's origin) by at most 2 L |dq|, and a muzzle
// that moves by dp turns the direction to the aim point (range r) by at most 2 |dp| / r. Half the
// margin goes to each, after room for the rounding of both tests, and the muzzle keeps within an
// eighth of the range so that the rounding allowed for at the next test is no more than now.
void GunScript::keepMargin(const Transform& hull, float e, float range, float slack, float excess) const {
    MuzzleInHull& kept = _muzzleInHull;
    const float margin = excess - 2.0f * (directionSlack + 6.0f * slack / range + positionSlack);
    if (!(margin > boundedMarginFloor) || range <= 16.0f * slack) return;
    const Vector3 offset = hull.transformPoint(_muzzlePose.position) - hull.position();
    const float reach = Vectors::magnitude(offset);
    const float turnGain = 2.0f * Vectors::magnitude(_muzzlePose.forward) + 4.0f * reach / range;
    float maxTurn = 0.5f * margin / turnGain;
    if (reach > 0.0f) maxTurn = std::min(maxTurn, range / (16.0f * reach));
    const float maxShift = std::min(0.25f * margin * range, range / 8.0f);
    kept.bounded = true;
    kept.target = targetPosition;
    kept.e = e;
    kept.hullScale = hull.localScale();
    kept.hullPosition = hull.localPosition();
    kept.hullRotation = hull.localRotation();
    kept.maxShift2 = squared(boundedShare * maxShift);
    kept.maxTurn2 = squared(boundedShare * maxTurn);
}

// The hull is the root: its local pose is its world pose.
bool GunScript::stillOff(const Transform& hull, float e) const {
    const MuzzleInHull& kept = _muzzleInHull;
    // Compared bit for bit (stricter than ==: a -0 for a 0 only sends the gun to the full test).
    if (!sameBits(kept.target, targetPosition) || !sameBits(kept.e, e) ||
        !sameBits(kept.hullScale, hull.localScale()))
        return false;
    const Vector3 shift = hull.localPosition() - kept.hullPosition;
    if (glm::dot(shift, shift) >= kept.maxShift2) return false;
    // Either sign of a quaternion is the same rotation: near the kept one or its negation, the
    // first asked first. (As the smaller of the two was: the first is NaN only where the second
    // is NaN or infinite.)
    const Quaternion q = hull.localRotation();
    const Quaternion a = q - kept.hullRotation;
    if (glm::dot(a, a) < kept.maxTurn2) return true;
    const Quaternion b = q + kept.hullRotation;
    return glm::dot(b, b) < kept.maxTurn2;
}

float GunScript::horizontalArcCosine() const {
    Transform* muzzle = firstMuzzle();
    const Vector3 origin = muzzle ? muzzle->position() : transform()->position();
    const Vector3 t = Vectors::normalized(targetPosition - origin);
    const Vector3 bow = parentTransform ? parentTransform->forward() : transform()->forward();
    return std::cos(Vectors::angle(horizontal(bow), horizontal(t)) * Mathf::Deg2Rad);
}

// ---------------------------------------------------------------------------------------------
// Every frame
// ---------------------------------------------------------------------------------------------

void GunScript::update() {
    const float dt = Time::deltaTime();
    loadingTime += dt;
    const Transform* muzzle = firstMuzzle();
    if (!muzzle) return;
    if (mode == Mode::Robot) {
        if (GameManager::isOnline()) {
            if (!isZero(targetPosition)) aim();
            if (shoot) fire();
            return;
        }
        if (shoot && !isZero(targetPosition)) aim();
        // A computer gun fires whenever it is aligned and loaded, even after its order was cleared
        // (the muzzle's pose is worked out only once it has loaded). Mostly it has loaded and is
        // still plainly off by its kept bounds, which need nothing of the vehicle: asked first.
        if (keptOff(*muzzle, robotAlignment)) return;
        if (hasLoaded() && alignedBeyondKept(*muzzle, robotAlignment)) fire();
        return;
    }
    ShipCameraScript* camera = ShipCameraScript::instance.get();
    if (!camera) return;
    if (camera->isZoomed && !camera->isUnderwater && isMainGun) {
        layByHand(*camera, dt);
        if (shoot) fire();
        return;
    }
    layAtCameraPoint(*camera);
    if (Vectors::distance(firstMuzzle()->forward(),
                          Vectors::normalized(targetPosition - firstMuzzle()->position())) > aimEpsilon)
        aim();
    if (!shoot) return;
    if (isAligned(playerAlignment)) fire();
}

void GunScript::layByHand(const ShipCameraScript& camera, float dt) {
    const float lx = InputManager::lookDirection.x;
    const float ly = InputManager::lookDirection.y;
    // The barrel can always be raised, but lowered only while the camera is above the water.
    if (Transform* b = barrel.get(); b && ly != 0.0f && (ly > 0.0f || camera.yPosition() > minCameraHeightForLowering)) {
        const float pitch = b->localEulerAngles().x - dt * touchSensitivity.y * ly;
        b->setLocalRotation(Rotations::euler(pitch, 0.0f, 0.0f));
    }
    if (lx != 0.0f) {
        const float yaw = transform()->localEulerAngles().y + dt * touchSensitivity.x * lx;
        transform()->setLocalRotation(Rotations::euler(0.0f, yaw, 0.0f));
    }
    const Transform* view = camera.transform();
    targetPosition = view->position() + handLayingRange * view->forward();
}

void GunScript::layAtCameraPoint(const ShipCameraScript& camera) {
    const Transform* view = camera.transform();
    const Vector3 p = view->position();
    const Vector3 d = view->forward();
    const Vector3 a = p + handLayingRange * d;
    if (a.y + targetHeightDifference < 0.0f)
        targetPosition = p + lookDownRange * d + Vector3(0, targetHeightDifference, 0);
    else
        targetPosition = p + lookFarRange * d + Vector3(0, 2.0f * targetHeightDifference, 0);
}

// ---------------------------------------------------------------------------------------------
// Aiming
// ---------------------------------------------------------------------------------------------

void GunScript::aim() {
    Transform* muzzle = firstMuzzle();
    if (!muzzle) return;
    const float dt = Time::deltaTime();
    const Vector3 t = Vectors::normalized(targetPosition - muzzle->position());
    aimBarrel(t, dt);
    aimTurret(t, dt);
}

void GunScript::aimBarrel(const Vector3& t, float dt) {
    Transform* b = barrel.get();
    Transform* muzzle = firstMuzzle();
    if (!b || !muzzle) return;
    const float yp = parentTransform ? parentTransform->forward().y : 0.0f;
    const float c = std::cos(Vectors::angle(Vector3(0, yp, 0), Vector3(0, t.y, 0)) * Mathf::Deg2Rad);
    if (c <= maxVerticalRotation) return;
    // Only the barrel's pitch changes (its yaw and roll are kept); the local rotation is worked
    // out, then set once, and only the angles used are worked out.
    const Vector3 saved = Rotations::eulerAngles(b->localRotation(), false, true, true);
    const Vector3 look = Vectors::rotateTowards(muzzle->forward(), t, aimStepRadians, 0.0f);
    const Quaternion turned = Rotations::lerp(b->rotation(), Rotations::lookRotation(look), dt * aimLerpRate);
    const float pitch = Rotations::eulerAngles(b->localRotationFor(turned), true, false, false).x;
    b->setLocalEulerAngles(Vector3(pitch, saved.y, saved.z));
}

void GunScript::aimTurret(const Vector3& t, float dt) {
    Transform* muzzle = firstMuzzle();
    if (!muzzle) return;
    if (horizontalArcCosine() <= maxHorizontalRotation) return; // outside the firing arc
    const Vector3 look = Vectors::rotateTowards(muzzle->forward(), horizontal(t), aimStepRadians, 0.0f);
    Transform* turret = transform();
    const Quaternion turned =
        Rotations::lerp(turret->rotation(), Rotations::lookRotation(look), dt * aimLerpRate);
    // Only the turret's yaw changes.
    const float yaw = Rotations::eulerAngles(turret->localRotationFor(turned), false, true, false).y;
    turret->setLocalEulerAngles(Vector3(0.0f, yaw, 0.0f));
}

bool GunScript::startShooting(bool force) {
    if (horizontalArcCosine() > maxHorizontalRotation || force) {
        shoot = true;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Firing
// ---------------------------------------------------------------------------------------------

bool GunScript::hasLoaded() const {
    const WaterVehicleScript* vehicle = waterVehicle.get();
    return vehicle && loadingTime > vehicle->weapons.gunLoadingInterval;
}

void GunScript::fire() {
    WaterVehicleScript* vehicle = waterVehicle.get();
    if (!hasLoaded()) return; // still loading, or no vehicle
    if (!bullet) { // a missing shell template was logged when the vehicle was loaded
        shoot = false;
        return;
    }
    const ShipCameraScript* camera = ShipCameraScript::instance.get();
    const bool cameraZoomed = camera && camera->isZoomed;
    for (const Ref<Transform>& m : barrelOut) {
        shoot = false;
        Transform* muzzle = m.get();
        if (!muzzle) continue;
        if (Rigidbody* body = _recoilBody.get())
            body->addExplosionForce(recoilForce * body->mass() * recoilFactor, transform()->position(), recoilRadius);
        throwShell(*muzzle, cameraZoomed);
        if (fireSmoke && !cameraZoomed) {
            if (GameObject* smoke = Object::instantiate(fireSmoke, muzzle->position(), muzzle->rotation())) {
                smoke->transform()->lookAt(targetPosition);
                smoke->setActive(true);
            }
        }
    }
    if (AudioSource* source = _audio.get()) {
        source->setClip(AudioClip::load(fireSoundClip));
        source->play();
    }
    invoke("stopAudioSource", vehicle->weapons.gunLoadingInterval);
    loadingTime = 0.0f;
}

void GunScript::throwShell(Transform& muzzle, bool cameraZoomed) {
    WaterVehicleScript& vehicle = *waterVehicle;
    const float ahead = (mode == Mode::Robot || cameraZoomed) ? robotSpawnAhead : playerSpawnAhead;
    const Vector3 s = muzzle.position() + muzzle.forward() * (distanceAdjuster + ahead);
    GameObject* shell = Object::instantiate(bullet, s, muzzle.rotation());
    if (!shell) return;
    const int rootLayer = vehicle.gameObject()->layer();
    ProjectileLayers::setRecursively(*shell, ProjectileLayers::forLauncher(rootLayer));
    if (BulletScript* b = shell->getComponent<BulletScript>()) {
        b->ignoreLayer = rootLayer;
        b->damage = vehicle.weapons.gunDamage;
        b->ownerId = vehicle.viewId();
        b->targetPosition = targetPosition;
        if (mode == Mode::Player) b->explosionVisibilityDistance = playerExplosionVisibility;
    }
    shell->transform()->setLocalScale(shell->transform()->localScale() * bulletSize);
    shell->setActive(true);

    Vector3 d = Vectors::normalized(targetPosition - s);
    float e = GameManager::isOnline() ? 0.0f : vehicle.weapons.gunShootingError;
    if (Vectors::distance(muzzle.position(), targetPosition) > longShotDistance) {
        e *= longShotScatter;
        Debug::log("distance shoot");
    } else {
        Debug::log("short shoot");
    }
    // Lateral scatter is five times the vertical.
    d += muzzle.up() * Random::range(-verticalScatter * e, verticalScatter * e) +
         muzzle.right() * Random::range(-lateralScatter * e, lateralScatter * e);
    if (Rigidbody* body = shell->getComponent<Rigidbody>()) body->addForce(d * bulletVelocity, ForceMode::VelocityChange);
}

void GunScript::stopAudioSource() {
    if (AudioSource* source = _audio.get()) source->stop();
}

} // namespace iw
