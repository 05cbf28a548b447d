/*
 * Serves the player's profile from PlayerPrefs through one shared instance. Coins, the selected
 * vehicle and the distance are kept in members after the first read and written through by their
 * setters, so a change made to those keys directly in the store would go unnoticed; the other
 * values are read from the store at each call. Position and rotation are saved as text, with
 * non-finite numbers refused both on saving and on loading. Creating the instance also records the
 * installation date.
 */
#include "data/PlayerModel.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "menus/ProfileSettingsScript.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"

namespace iw {

namespace {

// The keys are the saved profile's format, spelling included: changing one makes an existing
// profile read as the default.
const std::string coinsKey = "own_coins";
const std::string rankKey = "player_rank";
const std::string selectedVehicleKey = "player_selectedVehicleId";
const std::string distanceKey = "player_distance";
const std::string shipsKey = "destroyed_ships";
const std::string submarinsKey = "destroyed_submarins";
const std::string castlesKey = "destroyed_castles";
const std::string positionKey = "player_saved_position";
const std::string rotationKey = "player_saved_rotation";
const std::string nickNameKey = "Player_Nickname";
const std::string flagIndexKey = "Player_flag_index";
const std::string flagKey = "Player_flag";
const std::string firstInstallationKey = "is_first_installation";
const std::string installDateKey = "first_installation_datetime";

constexpr int defaultCoins = 50000;
constexpr int defaultFlagIndex = 50;
const std::string defaultNickName = "Capitain";
const std::string defaultFlag = "Earth";
const std::string defaultPosition = "0_0_0";
const std::string defaultRotation = "0_0_0_0";
const std::string flagsFolder = "Flags/";
constexpr char separator = '_';

// Separators go only between values, so split finds as many pieces as there were values.
std::string joinFloats(std::initializer_list<float> values) {
    std::string text;
    for (float v : values) {
        if (!text.empty()) text += separator;
        text += TextFormat::floatToString(v);
    }
    return text;
}

/// Splits at every separator, keeping empty pieces ("1__2" has three pieces).
std::vector<std::string> split(const std::string& text) {
    // Starting with one piece makes an empty text a single empty piece, which then fails the count
    // check in parseFloats.
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == separator)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

/// Parses exactly `count` floats separated by "_"; false for any other count or a piece that is
/// not a number.
bool parseFloats(const std::string& text, std::size_t count, std::vector<float>& out) {
    const std::vector<std::string> pieces = split(text);
    if (pieces.size() != count) return false;
    out.assign(count, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        // On failure `out` may be partly filled, so its contents count only when the result is
        // true.
        if (!TextFormat::parseFloat(pieces[i], out[i])) return false;
    }
    return true;
}

/// The stored pose pieces; false (the caller's default) when they do not parse, and with a log
/// line when one is not a finite number (it would break the physics and be saved back for good).
bool parseStoredPose(const std::string& key, const std::string& fallback, std::size_t count, std::vector<float>& out) {
    // A fresh profile parses the fallback text and so gets its zeros without a log line.
    if (!parseFloats(PlayerPrefs::getString(key, fallback), count, out)) return false;
    for (float v : out)
        if (!std::isfinite(v)) {
            Debug::log("PlayerModel: \"" + key + "\" holds a number that is not finite; using the default");
            return false;
        }
    return true;
}

/// True when every piece is finite; otherwise nothing is stored, with a log line.
bool allFinite(const std::string& key, std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) {
            Debug::log("PlayerModel: \"" + key + "\" not stored: a number is not finite");
            return false;
        }
    return true;
}

} // namespace

PlayerModel& PlayerModel::instance() {
    // The object is never deleted, so it can still be used while other statics are destroyed at
    // exit. The constructor reads and may write PlayerPrefs, so the store has to be usable before
    // the first call.
    static PlayerModel* const profile = new PlayerModel();
    return *profile;
}

PlayerModel::PlayerModel() { recordFirstInstallation(); }

void PlayerModel::recordFirstInstallation() {
    if (PlayerPrefs::getInt(firstInstallationKey, 0) != 0) return;
    // Declared before both writes and alive until the function returns, so that it covers the
    // pair. A marker stored without its date would leave getInstallDate at the minimum for good,
    // since later launches return early above.
    PlayerPrefs::Batch dateWithMarker;
    PlayerPrefs::setString(installDateKey, DateTime::now().toString());
    PlayerPrefs::setInt(firstInstallationKey, 1);
}

int PlayerModel::coins() {
    // −1 means not read yet. A balance of exactly −1 is merely read from the store again, where
    // setCoins has put the same number.
    if (_coins == -1) _coins = PlayerPrefs::getInt(coinsKey, defaultCoins);
    return _coins;
}

void PlayerModel::setCoins(int value) {
    _coins = value;
    PlayerPrefs::setInt(coinsKey, value);
}

// No limit is applied here, so whether the player can afford it is for the caller to check.
void PlayerModel::spendCoins(int value) { setCoins(coins() - value); }
void PlayerModel::earnCoins(int value) { setCoins(value + coins()); }

int PlayerModel::rank() { return PlayerPrefs::getInt(rankKey, 0); }
void PlayerModel::setRank(int value) { PlayerPrefs::setInt(rankKey, value); }
void PlayerModel::increaseRank(int value) { setRank(value + rank()); }

int PlayerModel::selectedVehicleId() {
    if (_selectedVehicleId == -1) _selectedVehicleId = PlayerPrefs::getInt(selectedVehicleKey, 0);
    return _selectedVehicleId;
}

void PlayerModel::setSelectedVehicleId(int value) {
    _selectedVehicleId = value;
    PlayerPrefs::setInt(selectedVehicleKey, value);
}

float PlayerModel::distance() {
    // Read once: the HUD shows it every frame, and a fresh profile's 0 is a value like any other.
    if (!_distanceRead) {
        _distance = PlayerPrefs::getFloat(distanceKey, 0.0f);
        _distanceRead = true;
    }
    return _distance;
}

void PlayerModel::setDistance(float value) {
    _distance = value;
    _distanceRead = true;
    PlayerPrefs::setFloat(distanceKey, value);
}

// The stored total is in multiples of distanceUnit, hence the division. Going through distance()
// loads the saved total first, so the first increase of a session adds to it instead of replacing
// it.
void PlayerModel::increaseDistance(float worldUnits) { setDistance(worldUnits / distanceUnit + distance()); }

int PlayerModel::ships() { return PlayerPrefs::getInt(shipsKey, 0); }
void PlayerModel::setShips(int value) { PlayerPrefs::setInt(shipsKey, value); }
// The counters have no cached copy: with 5 stored, an increase of 2 reads 5 and writes 7.
void PlayerModel::increaseShips(int value) { setShips(value + ships()); }
int PlayerModel::submarins() { return PlayerPrefs::getInt(submarinsKey, 0); }
void PlayerModel::setSubmarins(int value) { PlayerPrefs::setInt(submarinsKey, value); }
void PlayerModel::increaseSubmarins(int value) { setSubmarins(value + submarins()); }
int PlayerModel::castles() { return PlayerPrefs::getInt(castlesKey, 0); }
void PlayerModel::setCastles(int value) { PlayerPrefs::setInt(castlesKey, value); }
void PlayerModel::increaseCastles(int value) { setCastles(value + castles()); }

DateTime PlayerModel::getInstallDate() {
    DateTime date = DateTime::minValue();
    if (!DateTime::tryParse(PlayerPrefs::getString(installDateKey, ""), date)) return DateTime::minValue();
    return date;
}

Vector3 PlayerModel::position() {
    std::vector<float> v;
    if (!parseStoredPose(positionKey, defaultPosition, 3, v)) return Vector3(0.0f);
    return Vector3(v[0], v[1], v[2]);
}

void PlayerModel::setPosition(const Vector3& value) {
    // A refused value leaves the previously saved position in place.
    if (!allFinite(positionKey, {value.x, value.y, value.z})) return;
    PlayerPrefs::setString(positionKey, joinFloats({value.x, value.y, value.z}));
}

Quaternion PlayerModel::rotation() {
    std::vector<float> v;
    // glm's constructor takes w first.
    if (!parseStoredPose(rotationKey, defaultRotation, 4, v)) return Quaternion(0, 0, 0, 0);
    // The text holds x, y, z, w: pieces 0, 0.6, 0, 0.8 become w 0.8 and y 0.6.
    return Quaternion(v[3], v[0], v[1], v[2]);
}

void PlayerModel::setRotation(const Quaternion& value) {
    if (!allFinite(rotationKey, {value.x, value.y, value.z, value.w})) return;
    PlayerPrefs::setString(rotationKey, joinFloats({value.x, value.y, value.z, value.w}));
}

std::string PlayerModel::nickName() { return PlayerPrefs::getString(nickNameKey, defaultNickName); }
void PlayerModel::setNickName(const std::string& value) { PlayerPrefs::setString(nickNameKey, value); }
int PlayerModel::flagIndex() { return PlayerPrefs::getInt(flagIndexKey, defaultFlagIndex); }
// The index and the flag's name are separate entries; setting one does not change the other.
void PlayerModel::setFlagIndex(int value) { PlayerPrefs::setInt(flagIndexKey, value); }
std::string PlayerModel::flag() { return PlayerPrefs::getString(flagKey, defaultFlag); }

void PlayerModel::setFlag(const std::string& value) {
    // Stored before the card is told, so that anything it reads from the profile is already new.
    PlayerPrefs::setString(flagKey, value);
    // The open profile card shows the new flag at once.
    if (ProfileSettingsScript* card = ProfileSettingsScript::instance()) card->updateData();
}

// The flag's name doubles as the sprite's file name: the default loads "Flags/Earth".
const Sprite* PlayerModel::flagSprite() { return Resources::loadSprite(flagsFolder + flag()); }

} // namespace iw
