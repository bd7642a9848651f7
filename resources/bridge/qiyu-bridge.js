// Page side of the app's script bridge. Injected by the app after a page has loaded; a page
// waits for it like this:
//
//   function withBridge(use) {
//     if (window.QiyuBridge) use(QiyuBridge);
//     else document.addEventListener('QiyuBridgeReady', function () { use(QiyuBridge); });
//   }
//   withBridge(function (bridge) {
//     bridge.registerHandler('LoginBack', function (data) { ... });
//     bridge.callHandler('getUserInfoForVote', null, function (reply) { ... });
//   });
//
// The app can also run vmobile.onLoad() after injecting this script and vmobile.onUnLoad() before
// the page navigates, when the page defines them.
(function () {
  'use strict';
  // The app hands each page it injects into a session of its own just before this script; every
  // message names it, so the app answers this page and no other (a frame, a page loaded later).
  var session = typeof window.qiyuBridgeSession === 'string' ? window.qiyuBridgeSession : '';
  try { delete window.qiyuBridgeSession; } catch (e) {}
  if (window.QiyuBridge)
    return;

  var handlers = {};
  var replies = {};
  var outbox = [];        // message texts not yet handed to the app
  var app = null;         // the app's endpoint once the web channel is connected
  var nextId = 1;
  var defaultHandler = null;
  var channelPending = false;
  var pingFrame = null;

  function ping() {
    // Without a web channel the app learns of waiting messages from a navigation to its private
    // scheme, which it consumes, and fetches them with _fetchQueue().
    if (!pingFrame) {
      pingFrame = document.createElement('iframe');
      pingFrame.style.display = 'none';
      document.documentElement.appendChild(pingFrame);
    }
    pingFrame.src = 'qiyubridge://queue';
  }

  function post(message) {
    message.session = session;
    var text = JSON.stringify(message);
    if (app) {
      app.receive(text);
      return;
    }
    outbox.push(text);
    if (!channelPending)
      ping();
  }

  function call(name, data, callback) {
    var message = { data: data };
    if (name)
      message.handler = name;
    if (typeof callback === 'function') {
      var id = 'page_cb_' + (nextId++) + '_' + new Date().getTime();
      replies[id] = callback;
      message.callbackId = id;
    }
    post(message);
  }

  function fromApp(message) {
    setTimeout(function () {
      if (message.responseId) {
        var callback = replies[message.responseId];
        delete replies[message.responseId];
        if (callback)
          callback(message.responseData);
        return;
      }
      var respond = function () {};
      if (message.callbackId) {
        respond = function (data) {
          post({ responseId: message.callbackId, responseData: data });
        };
      }
      var handler = message.handler ? handlers[message.handler] : defaultHandler;
      if (handler)
        handler(message.data, respond);
      else
        respond({});
    }, 0);
  }

  window.QiyuBridge = {
    // handler(data, respond): called when the app calls `name`.
    registerHandler: function (name, handler) { handlers[name] = handler; },
    // Calls the app's handler `name`; callback(reply) is optional.
    callHandler: function (name, data, callback) { call(name, data, callback); },
    // A message to the app's default handler.
    send: function (data, callback) { call(null, data, callback); },
    // handler(data, respond) for app messages that name no handler.
    init: function (handler) { defaultHandler = handler; },
    _session: session,
    _fromNative: fromApp,
    _fetchQueue: function () {
      var text = JSON.stringify(outbox);
      outbox = [];
      return text;
    }
  };

  if (typeof QWebChannel === 'function' && window.qt && qt.webChannelTransport) {
    channelPending = true;
    new QWebChannel(qt.webChannelTransport, function (channel) {
      app = channel.objects.qiyuNative;
      var waiting = outbox;
      outbox = [];
      for (var i = 0; i < waiting.length; i++)
        app.receive(waiting[i]);
    });
  }

  var ready = document.createEvent('Events');
  ready.initEvent('QiyuBridgeReady', false, false);
  ready.bridge = window.QiyuBridge;
  document.dispatchEvent(ready);
})();
