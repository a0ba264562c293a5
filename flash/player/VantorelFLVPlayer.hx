// The player movie the Flash view loads to play an FLV file. The view talks to it only through
// movie variables (the plug-in's SetVariable and GetVariable):
//   myVars.movieName   the FLV to play, played at once
//   myVars.playState   1 play, 3 stop, 4 rewind, 5 back, 6 forward, 7 seek to seekTime
//   myVars.getSizes    1 publishes the video's size in movieWidth and movieHeight at once
//   seekTime           the seek target in seconds, set before playState 7
//   autoRepeat         1: the video starts again when it ends
//   totTime, curTime   duration and current time in seconds, kept current
//   flvStatus          "none", "opening", "ok", or "error: " and the stream's status code
// The myVars fields are native properties, so their setters act the moment the view sets them;
// the others are plain variables of the root movie clip.
import flash.Lib;
import flash.display.MovieClip;
import flash.events.Event;
import flash.events.NetStatusEvent;
import flash.media.Video;
import flash.net.NetConnection;
import flash.net.NetStream;

class PlayerVars {
    var player:VantorelFLVPlayer;
    var name:String = "";
    var state:Int = 0;
    var sizes:Int = 0;

    public function new(player:VantorelFLVPlayer) {
        this.player = player;
    }

    @:flash.property public var movieName(get, set):String;

    function get_movieName():String {
        return name;
    }

    function set_movieName(value:String):String {
        name = value;
        player.open(value);
        return value;
    }

    @:flash.property public var playState(get, set):Int;

    function get_playState():Int {
        return state;
    }

    function set_playState(value:Int):Int {
        state = value;
        player.command(value);
        return value;
    }

    @:flash.property public var getSizes(get, set):Int;

    function get_getSizes():Int {
        return sizes;
    }

    function set_getSizes(value:Int):Int {
        sizes = value;
        if (value == 1)
            player.publishSizes();
        return value;
    }
}

class VantorelFLVPlayer {
    static inline var STEP_SECONDS = 5.0;

    var root:Dynamic;
    var connection:NetConnection;
    var stream:NetStream;
    var video:Video;
    var duration = 0.0;
    var width = 0.0;
    var height = 0.0;

    static function main() {
        new VantorelFLVPlayer(Lib.current);
    }

    function new(clip:MovieClip) {
        root = clip;
        root.myVars = new PlayerVars(this);
        root.seekTime = 0;
        root.autoRepeat = 0;
        root.movieWidth = 0;
        root.movieHeight = 0;
        root.flvStatus = "none";
        video = new Video(clip.stage.stageWidth, clip.stage.stageHeight);
        clip.addChild(video);
        connection = new NetConnection();
        connection.connect(null);
        clip.addEventListener(Event.ENTER_FRAME, function(_) updateTimes());
        updateTimes();
    }

    public function open(name:String) {
        if (stream != null)
            stream.close();
        duration = 0;
        width = 0;
        height = 0;
        root.flvStatus = "opening";
        stream = new NetStream(connection);
        stream.client = {onMetaData: onMetaData};
        stream.addEventListener(NetStatusEvent.NET_STATUS, onStatus);
        video.attachNetStream(stream);
        stream.play(name);
        updateTimes();
    }

    function onMetaData(data:Dynamic) {
        duration = number(data.duration);
        width = number(data.width);
        height = number(data.height);
        root.flvStatus = "ok";
        updateTimes();
    }

    function onStatus(event:NetStatusEvent) {
        var code:String = event.info.code;
        switch (code) {
            case "NetStream.Play.Stop":
                if (number(root.autoRepeat) == 1) {
                    stream.seek(0);
                    stream.resume();
                }
            case "NetStream.Play.StreamNotFound", "NetStream.Play.FileStructureInvalid",
                "NetStream.Play.NoSupportedTrackFound", "NetStream.Play.Failed":
                duration = 0;
                width = 0;
                height = 0;
                root.flvStatus = "error: " + code;
            default:
        }
        updateTimes();
    }

    public function command(state:Int) {
        if (stream == null)
            return;
        switch (state) {
            case 1:
                stream.resume();
            case 3:
                stream.pause();
            case 4:
                stream.seek(0);
            case 5:
                stream.seek(Math.max(0, stream.time - STEP_SECONDS));
            case 6:
                stream.seek(Math.min(duration, stream.time + STEP_SECONDS));
            case 7:
                stream.seek(Math.max(0, Math.min(duration, number(root.seekTime))));
            default:
        }
        updateTimes();
    }

    public function publishSizes() {
        root.movieWidth = width > 0 ? width : video.videoWidth;
        root.movieHeight = height > 0 ? height : video.videoHeight;
    }

    function updateTimes() {
        root.totTime = duration;
        root.curTime = stream == null ? 0.0 : stream.time;
    }

    static function number(value:Dynamic):Float {
        var n:Float = Std.parseFloat(Std.string(value));
        return Math.isNaN(n) ? 0 : n;
    }
}
