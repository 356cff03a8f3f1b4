/*
 * Binds the keys of the SDK's JSON texts to struct members, with one Reflect function per record.
 * Each hands the type builder pairs of a key and a member pointer, and a member may itself be a
 * record, a list or a map. A login answer therefore unfolds from LoginRepon through LoginData to
 * GameConfig and its nested settings. A member added to a struct also needs a Field entry here, or
 * its key counts as undeclared and the member keeps its initial value.
 */
#include "sdk/DataStruct.h"

#include "engine/core/Reflect.h"

namespace VeskoSDK {

// isLog and abroad are whole numbers where 1 means on, unlike the true booleans isAAB and release.
// versionCode is text, while buildNumber is a number.
void DataStruct::BuildParameter::Reflect(engine::TypeBuilder<DataStruct::BuildParameter>& t) {
    t.Field("isAAB", &BuildParameter::isAAB)
        .Field("release", &BuildParameter::release)
        .Field("isLog", &BuildParameter::isLog)
        .Field("abroad", &BuildParameter::abroad)
        .Field("buildNumber", &BuildParameter::buildNumber)
        .Field("versionName", &BuildParameter::versionName)
        .Field("versionCode", &BuildParameter::versionCode);
}

// One element of the SpotOnlineData::rates list. An element that gives just a name still gets rate
// 3 and index 1, not zeros.
void DataStruct::SpotOnlineDetail::Reflect(engine::TypeBuilder<DataStruct::SpotOnlineDetail>& t) {
    t.Field("rate", &SpotOnlineDetail::rate)
        .Field("name", &SpotOnlineDetail::name)
        .Field("index", &SpotOnlineDetail::index);
}

// Defaults apply key by key: an ad_interval of {"pause": 6} gives pause 6 but keeps interval 15,
// rate 5, result 2 and resume 30. rates has no default list, so check that it has a value before
// walking it.
void DataStruct::SpotOnlineData::Reflect(engine::TypeBuilder<DataStruct::SpotOnlineData>& t) {
    t.Field("interval", &SpotOnlineData::interval)
        .Field("pause", &SpotOnlineData::pause)
        .Field("rate", &SpotOnlineData::rate)
        .Field("result", &SpotOnlineData::result)
        .Field("resume", &SpotOnlineData::resume)
        .Field("rates", &SpotOnlineData::rates);
}

// An absent ascribeto leaves GameConfig's optional without a value, while an empty object gives a
// record with all its counts and switches at 0. Readers have to handle both.
void DataStruct::ClassAscribeto::Reflect(engine::TypeBuilder<DataStruct::ClassAscribeto>& t) {
    t.Field("ckcount", &ClassAscribeto::ckcount)
        .Field("isopen", &ClassAscribeto::isopen)
        .Field("lvcount", &ClassAscribeto::lvcount)
        .Field("adcount", &ClassAscribeto::adcount)
        .Field("isOpenGravity", &ClassAscribeto::isOpenGravity)
        .Field("isOpenTenjin", &ClassAscribeto::isOpenTenjin);
}

// GameConfig holds this record under the key startGameADTime_new; the key that matches the type's
// name carries plain text instead.
void DataStruct::startGameADTime::Reflect(engine::TypeBuilder<DataStruct::startGameADTime>& t) {
    t.Field("spot", &startGameADTime::spot)
        .Field("banner", &startGameADTime::banner)
        .Field("grid", &startGameADTime::grid)
        .Field("more", &startGameADTime::more)
        .Field("reward", &startGameADTime::reward);
}

// Leaving a key out does not mean zero here: {"new_user_ad": 1} also yields old_user_ad 1, both
// types 3 and a new_user_ad_time of 24 hours.
void DataStruct::UserAdRule::Reflect(engine::TypeBuilder<DataStruct::UserAdRule>& t) {
    t.Field("new_user_ad", &UserAdRule::new_user_ad)
        .Field("old_user_ad", &UserAdRule::old_user_ad)
        .Field("new_user_ad_type", &UserAdRule::new_user_ad_type)
        .Field("new_user_ad_time", &UserAdRule::new_user_ad_time)
        .Field("old_user_ad_type", &UserAdRule::old_user_ad_type);
}

// tempADScale, typeDelTime and isGamePage are floats and can carry fractions; the other three are
// whole numbers.
void DataStruct::OpSpotNew::Reflect(engine::TypeBuilder<DataStruct::OpSpotNew>& t) {
    t.Field("addTempSpotNum", &OpSpotNew::addTempSpotNum)
        .Field("tempADScale", &OpSpotNew::tempADScale)
        .Field("typeDelTime", &OpSpotNew::typeDelTime)
        .Field("isGamePage", &OpSpotNew::isGamePage)
        .Field("autoShowTime", &OpSpotNew::autoShowTime)
        .Field("tempADTop", &OpSpotNew::tempADTop);
}

// isopen is a number, not a boolean, as in ClassAscribeto.
void DataStruct::VideoErrorEvent::Reflect(engine::TypeBuilder<DataStruct::VideoErrorEvent>& t) {
    t.Field("isopen", &VideoErrorEvent::isopen)
        .Field("count", &VideoErrorEvent::count)
        .Field("time", &VideoErrorEvent::time);
}

// Switches and times default separately, so newOpen 1 without newTime means a time of 0 seconds.
void DataStruct::GameStartSpot::Reflect(engine::TypeBuilder<DataStruct::GameStartSpot>& t) {
    t.Field("newOpen", &GameStartSpot::newOpen)
        .Field("oldOpen", &GameStartSpot::oldOpen)
        .Field("newTime", &GameStartSpot::newTime)
        .Field("oldTime", &GameStartSpot::oldTime);
}

// The key template is a C++ keyword, so its member is called template_. Every list is optional: a
// missing key gives no list at all, which differs from an empty one, so test before iterating.
// wxVideoId is a single string, not a list.
void DataStruct::ADConfig::Reflect(engine::TypeBuilder<DataStruct::ADConfig>& t) {
    t.Field("bid", &ADConfig::bid)
        .Field("spoid", &ADConfig::spoid)
        .Field("awardid", &ADConfig::awardid)
        .Field("nativeid", &ADConfig::nativeid)
        .Field("nativeBannerid", &ADConfig::nativeBannerid)
        .Field("nativeplay", &ADConfig::nativeplay)
        .Field("nativeall", &ADConfig::nativeall)
        .Field("spsid", &ADConfig::spsid)
        .Field("template", &ADConfig::template_)
        .Field("boxBanner", &ADConfig::boxBanner)
        .Field("boxPort", &ADConfig::boxPort)
        .Field("boxDrawer", &ADConfig::boxDrawer)
        .Field("wxVideoId", &ADConfig::wxVideoId);
}

// Two keys look alike but differ in type: startGameADTime is text, and startGameADTime_new is a
// nested record. The text member ends in an underscore because the plain name already belongs to
// the record type. The key serverVersoin has to keep this spelling, since the value is found by
// it; a corrected key string would leave the member without a value.
void DataStruct::GameConfig::Reflect(engine::TypeBuilder<DataStruct::GameConfig>& t) {
    t.Field("serverVersoin", &GameConfig::serverVersoin)
        .Field("isOpenVideo", &GameConfig::isOpenVideo)
        .Field("trackNum", &GameConfig::trackNum)
        .Field("isbn", &GameConfig::isbn)
        .Field("spots", &GameConfig::spots)
        .Field("ad_track_log", &GameConfig::ad_track_log)
        .Field("isprotocol", &GameConfig::isprotocol)
        .Field("ad_offer", &GameConfig::ad_offer)
        .Field("ad_icon", &GameConfig::ad_icon)
        .Field("otherspot", &GameConfig::otherspot)
        .Field("isVerified", &GameConfig::isVerified)
        .Field("ad_interval", &GameConfig::ad_interval)
        .Field("ascribeto", &GameConfig::ascribeto)
        .Field("gameCustom", &GameConfig::gameCustom)
        .Field("videoErrorEvent", &GameConfig::videoErrorEvent)
        .Field("gameStartSpot", &GameConfig::gameStartSpot)
        .Field("opSpotNew", &GameConfig::opSpotNew)
        .Field("isGameData", &GameConfig::isGameData)
        .Field("onFileIntervalTime", &GameConfig::onFileIntervalTime)
        .Field("spot_Interval", &GameConfig::spot_Interval)
        .Field("AgeAppropriate", &GameConfig::AgeAppropriate)
        .Field("isAgeApp", &GameConfig::isAgeApp)
        .Field("vesko_reportFlag", &GameConfig::vesko_reportFlag)
        .Field("refreshBannerTime", &GameConfig::refreshBannerTime)
        .Field("startGameADTime", &GameConfig::startGameADTime_)
        .Field("startGameADTime_new", &GameConfig::startGameADTime_new)
        .Field("isvideo_openAD", &GameConfig::isvideo_openAD)
        .Field("user_ad_rule", &GameConfig::user_ad_rule);
}

// gameConfig and adConfig are optional independently of each other, so having one says nothing
// about the other.
void DataStruct::LoginData::Reflect(engine::TypeBuilder<DataStruct::LoginData>& t) {
    t.Field("archivesVersion", &LoginData::archivesVersion)
        .Field("gameConfig", &LoginData::gameConfig)
        .Field("adConfig", &LoginData::adConfig)
        .Field("userTag", &LoginData::userTag);
}

// A code of 200 does not by itself prove that data is present; check both before reading the
// configuration.
void DataStruct::LoginRepon::Reflect(engine::TypeBuilder<DataStruct::LoginRepon>& t) {
    t.Field("code", &LoginRepon::code).Field("msg", &LoginRepon::msg).Field("data", &LoginRepon::data);
}

// Both members are plain strings, so a missing key reads as empty text, not as no value.
void DataStruct::UserInfo::Reflect(engine::TypeBuilder<DataStruct::UserInfo>& t) {
    t.Field("nickName", &UserInfo::nickName).Field("avatarUrl", &UserInfo::avatarUrl);
}

// Despite its name this is a single entry; the list is InviteDataListRespon::data.
void DataStruct::InviteDataList::Reflect(engine::TypeBuilder<DataStruct::InviteDataList>& t) {
    t.Field("id", &InviteDataList::id)
        .Field("umid", &InviteDataList::umid)
        .Field("channel", &InviteDataList::channel)
        .Field("platform", &InviteDataList::platform)
        .Field("openid", &InviteDataList::openid)
        .Field("nickName", &InviteDataList::nickName)
        .Field("avatar", &InviteDataList::avatar)
        .Field("type", &InviteDataList::type)
        .Field("action", &InviteDataList::action)
        .Field("location", &InviteDataList::location);
}

// A missing data and an empty list are distinct results here.
void DataStruct::InviteDataListRespon::Reflect(engine::TypeBuilder<DataStruct::InviteDataListRespon>& t) {
    t.Field("code", &InviteDataListRespon::code)
        .Field("msg", &InviteDataListRespon::msg)
        .Field("data", &InviteDataListRespon::data);
}

// id is a number, but combineShareId is text.
void DataStruct::ShareData::Reflect(engine::TypeBuilder<DataStruct::ShareData>& t) {
    t.Field("id", &ShareData::id)
        .Field("umid", &ShareData::umid)
        .Field("text", &ShareData::text)
        .Field("imageUrl", &ShareData::imageUrl)
        .Field("location", &ShareData::location)
        .Field("shareName", &ShareData::shareName)
        .Field("combineShareId", &ShareData::combineShareId);
}

// data is a list of ShareData records, even when the server offers just one.
void DataStruct::ShareRepon::Reflect(engine::TypeBuilder<DataStruct::ShareRepon>& t) {
    t.Field("code", &ShareRepon::code).Field("msg", &ShareRepon::msg).Field("data", &ShareRepon::data);
}

// Absent numbers read as 0, so a zero here cannot be told from a key that was not sent.
void DataStruct::AuthenticationCheckData::Reflect(
    engine::TypeBuilder<DataStruct::AuthenticationCheckData>& t) {
    t.Field("authenticationStatus", &AuthenticationCheckData::authenticationStatus)
        .Field("isAdult", &AuthenticationCheckData::isAdult)
        .Field("pi", &AuthenticationCheckData::pi);
}

// data is optional so that an answer without a result is not mistaken for a record full of zeros.
void DataStruct::AuthenticationCheckRespon::Reflect(
    engine::TypeBuilder<DataStruct::AuthenticationCheckRespon>& t) {
    t.Field("msg", &AuthenticationCheckRespon::msg)
        .Field("code", &AuthenticationCheckRespon::code)
        .Field("data", &AuthenticationCheckRespon::data);
}

// Unlike the other answers, data is a plain string here, so any structure inside it needs parsing
// separately. errMsg and message are separate members, and either may be empty.
void DataStruct::WxCloudRsult::Reflect(engine::TypeBuilder<DataStruct::WxCloudRsult>& t) {
    t.Field("code", &WxCloudRsult::code)
        .Field("data", &WxCloudRsult::data)
        .Field("errMsg", &WxCloudRsult::errMsg)
        .Field("message", &WxCloudRsult::message);
}

// The open id and union id arrive under several spellings, each filling its own member. With
// {"openId": "a"}, openId is "a" while openid and open_id stay empty, so a reader has to look
// through them all.
void DataStruct::Code2SessionData::Reflect(engine::TypeBuilder<DataStruct::Code2SessionData>& t) {
    t.Field("openid", &Code2SessionData::openid)
        .Field("openId", &Code2SessionData::openId)
        .Field("open_id", &Code2SessionData::open_id)
        .Field("session_key", &Code2SessionData::session_key)
        .Field("unionid", &Code2SessionData::unionid)
        .Field("union_id", &Code2SessionData::union_id)
        .Field("errcode", &Code2SessionData::errcode)
        .Field("errmsg", &Code2SessionData::errmsg)
        .Field("token", &Code2SessionData::token);
}

// This code belongs to the outer answer; the nested errcode is a separate number and defaults to
// 0.
void DataStruct::Code2SessionRespon::Reflect(engine::TypeBuilder<DataStruct::Code2SessionRespon>& t) {
    t.Field("code", &Code2SessionRespon::code)
        .Field("msg", &Code2SessionRespon::msg)
        .Field("data", &Code2SessionRespon::data);
}

// A single spelling of the id is bound here, unlike in Code2SessionData.
void DataStruct::GetOpenIDData::Reflect(engine::TypeBuilder<DataStruct::GetOpenIDData>& t) {
    t.Field("openId", &GetOpenIDData::openId);
}

// Check data before reading the id, since the answer may carry just code and msg.
void DataStruct::GetOpenIDRespon::Reflect(engine::TypeBuilder<DataStruct::GetOpenIDRespon>& t) {
    t.Field("data", &GetOpenIDRespon::data)
        .Field("code", &GetOpenIDRespon::code)
        .Field("msg", &GetOpenIDRespon::msg);
}

}  // namespace VeskoSDK
