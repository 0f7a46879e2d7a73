// What comes from the network is checked before anything acts on it, and
// what the screen publishes is JSON that Home Assistant can read.
#include "remote/RemoteProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace remote;

TEST(RemoteProtocol, BrokerAddresses)
{
    const auto full = parseBrokerAddress("mqtts://ha:s3cr%40t@broker.lan:8884");
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->tls);
    EXPECT_EQ(full->host, "broker.lan");
    EXPECT_EQ(full->port, 8884);
    EXPECT_EQ(full->user, "ha");
    EXPECT_EQ(full->password, "s3cr@t");
    EXPECT_EQ(parseBrokerAddress("mqtt://10.1.2.3")->port, 1883);
    EXPECT_EQ(parseBrokerAddress("mqtts://h")->port, 8883);
    for (const char *bad : {"", "http://h:1883", "mqtt://", "mqtt://h:99999", "mqtt://h/topic", "h:1883"})
        EXPECT_FALSE(parseBrokerAddress(QString::fromLatin1(bad))) << bad;

    EXPECT_EQ(screenId("Kitchen-Pi.local"), "kitchen_pi_local");
    EXPECT_EQ(screenId(""), "cirrolith");
}

TEST(RemoteProtocol, PayloadsThatNameNothingChangeNothing)
{
    EXPECT_EQ(parseCommand("next\n"), Command::Next);
    EXPECT_EQ(parseCommand("screen_off"), Command::ScreenOff);
    for (const QByteArray &bad : {QByteArray("Next"), QByteArray("next please"), QByteArray("nex\0t", 5),
                                  QByteArray("\xff\xfe"), QByteArray(1 << 20, 'n')})
        EXPECT_FALSE(parseCommand(bad)) << bad.left(20).toStdString();

    EXPECT_EQ(collectionFileName(" Radar.xml\n"), "Radar.xml");
    for (const char *bad : {"../Cirrolith_Work/x.xml", "a/b.xml", "/etc/passwd", "..xml", ".hidden.xml",
                            "a\\b.xml", "radar.dat", "", "x.xml\x01"})
        EXPECT_FALSE(collectionFileName(bad)) << bad;

    EXPECT_EQ(slideSeconds("7"), 7);
    EXPECT_EQ(slideSeconds("65"), 65);
    for (const char *bad : {"0", "66", "-3", "2.5", "1e1", "abc", "99999999999"})
        EXPECT_FALSE(slideSeconds(bad)) << bad;
}

TEST(RemoteProtocol, DiscoveryFollowsAvailabilityOnOneDevice)
{
    const Topics topics(screenId("Kitchen"));
    const QList<Publication> configs = discoveryConfigs(topics, {"Radar.xml", "Night.xml"});
    QStringList components;
    for (const Publication &p : configs) {
        ASSERT_TRUE(p.topic.startsWith("homeassistant/")) << p.topic.toStdString();
        ASSERT_TRUE(p.topic.endsWith("/config"));
        components << p.topic.section(u'/', 1, 1);
        const QJsonObject o = QJsonDocument::fromJson(p.payload).object();
        EXPECT_EQ(o["availability_topic"].toString(), "cirrolith/kitchen/availability");
        EXPECT_EQ(o["device"].toObject()["identifiers"].toArray().first().toString(), "cirrolith_kitchen");
        for (const char *topicKey : {"command_topic", "state_topic"}) {
            if (o.contains(topicKey)) {
                EXPECT_TRUE(topics.subscriptions().contains(o[topicKey].toString()) ||
                            o[topicKey].toString() == topics.state)
                    << p.topic.toStdString();
            }
        }
        if (components.last() == "select") {
            EXPECT_EQ(o["options"].toArray().size(), 2);
        }
    }
    components.sort();
    EXPECT_EQ(components.join(','), "button,button,button,number,select,sensor,sensor,sensor,sensor,switch,switch");

    StateSnapshot s;
    s.state = "paused";
    s.slide = 2;
    s.credit = "Radar \"north\"";
    s.serverUnavailable = true;
    const QJsonObject state = QJsonDocument::fromJson(stateJson(s)).object();
    EXPECT_EQ(state["state"].toString(), "paused");
    EXPECT_EQ(state["slide"].toInt(), 2);
    EXPECT_EQ(state["credit"].toString(), "Radar \"north\"");
    EXPECT_EQ(state["server"].toString(), "unavailable");
    EXPECT_EQ(state.keys().size(), 9);
}
