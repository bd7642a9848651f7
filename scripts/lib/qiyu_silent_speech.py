"""A speech server for Orca that says nothing: what Orca would say is in its debug log only
("SPEECH OUTPUT"), so a test reads it there, with no sound server and no speech synthesiser."""

from orca import debug
from orca import speechserver


class SpeechServer(speechserver.SpeechServer):
    _active = None

    @staticmethod
    def getFactoryName():
        return "silent"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._active is None:
            SpeechServer._active = SpeechServer()
        return SpeechServer._active

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._active = None

    def getInfo(self):
        return ["silent", "silent"]

    def getVoiceFamilies(self):
        return []

    def getOutputModule(self):
        return "silent"

    def setOutputModule(self, module):
        pass

    def sayAll(self, utteranceIterator, progressCallback):
        # Each utterance is logged as Orca logs what it speaks, and goes by as if spoken, so that
        # Orca's say-all moves on.
        for context, _acss in utteranceIterator:
            debug.println(debug.LEVEL_INFO, "SPEECH OUTPUT: '%s'" % context.utterance, True)
            progressCallback(context, speechserver.SayAllContext.COMPLETED)
