import mensorium  # noqa: F401  (fail early and clearly if the module does not import)
